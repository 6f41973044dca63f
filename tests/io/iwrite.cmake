korvo_test(io_iwrite_test ${CMAKE_CURRENT_LIST_DIR}/iwrite_test.cpp)
