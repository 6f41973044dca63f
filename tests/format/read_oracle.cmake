# The differential test of item input reads its expectations from a Fortran
# program built with another compiler, when one is found; without it the
# test skips.
include(CheckLanguage)
check_language(Fortran)
korvo_test(read_gfortran_test ${CMAKE_CURRENT_LIST_DIR}/read_gfortran_test.cpp)
if(CMAKE_Fortran_COMPILER)
  enable_language(Fortran)
  add_executable(read_oracle ${CMAKE_CURRENT_LIST_DIR}/read_oracle.f90)
  target_compile_definitions(read_gfortran_test PRIVATE KORVO_READ_ORACLE="$<TARGET_FILE:read_oracle>")
  add_dependencies(read_gfortran_test read_oracle)
endif()
