# Runs PROGRAM in the fresh directory WORKDIR and compares its standard
# output with the file EXPECTED; the directory must be empty afterwards.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(COMMAND ${PROGRAM} WORKING_DIRECTORY ${WORKDIR}
  OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
file(GLOB left ${WORKDIR}/*)
file(REMOVE_RECURSE ${WORKDIR})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${status}\n${errors}")
endif()
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM} printed\n${actual}\ninstead of\n${expected}")
endif()
if(left)
  message(FATAL_ERROR "${PROGRAM} left files behind: ${left}")
endif()
