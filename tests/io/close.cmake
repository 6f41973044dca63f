korvo_test(io_close_test ${CMAKE_CURRENT_LIST_DIR}/close_test.cpp)
