# The Fortran binding against gfortran's own I/O, when gfortran is there:
# each program runs in a fresh directory that it must leave empty.
get_property(fortran_programs GLOBAL PROPERTY KORVO_FORTRAN_PROGRAMS)
foreach(program IN LISTS fortran_programs)
  add_test(NAME fortran_binding_${program}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:korvo_fortran_${program}>
            -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/fortran_${program}
            -P ${CMAKE_CURRENT_LIST_DIR}/scripts/run_in_fresh_dir.cmake)
endforeach()
