# Real output against another compiler's runtime: the oracle program is
# built with gfortran when it is installed; without it the test skips.
korvo_test(real_oracle_test ${CMAKE_CURRENT_LIST_DIR}/real_oracle_test.cpp)
find_program(KORVO_GFORTRAN gfortran)
if(KORVO_GFORTRAN)
  set(real_oracle_program ${CMAKE_CURRENT_BINARY_DIR}/real_oracle)
  add_custom_command(OUTPUT ${real_oracle_program}
    COMMAND ${KORVO_GFORTRAN} -O1 -o ${real_oracle_program} ${CMAKE_CURRENT_LIST_DIR}/real_oracle.f90
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/real_oracle.f90
    COMMENT "Building the real output oracle with gfortran")
  add_custom_target(real_oracle ALL DEPENDS ${real_oracle_program})
  add_dependencies(real_oracle_test real_oracle)
  target_compile_definitions(real_oracle_test PRIVATE KORVO_REAL_ORACLE="${real_oracle_program}")
endif()
