korvo_test(io_ifile_test ${CMAKE_CURRENT_LIST_DIR}/ifile_test.cpp)
