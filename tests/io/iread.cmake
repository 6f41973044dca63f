korvo_test(io_iread_test ${CMAKE_CURRENT_LIST_DIR}/iread_test.cpp)
