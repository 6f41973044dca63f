# The Fortran binding against gfortran's own I/O, when gfortran is there.
if(TARGET korvo_fortran_compare)
  add_test(NAME fortran_binding COMMAND korvo_fortran_compare)
endif()
