korvo_test(io_ifile_test ${CMAKE_CURRENT_LIST_DIR}/ifile_test.cpp)
korvo_test(io_ifile_conditions_test ${CMAKE_CURRENT_LIST_DIR}/ifile_conditions_test.cpp)
