# Runs PROGRAM in the fresh directory WORKDIR: it must succeed and leave the
# directory empty.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(COMMAND ${PROGRAM} WORKING_DIRECTORY ${WORKDIR}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
file(GLOB left ${WORKDIR}/*)
file(REMOVE_RECURSE ${WORKDIR})
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${status}")
endif()
if(left)
  message(FATAL_ERROR "${PROGRAM} left files behind: ${left}")
endif()
