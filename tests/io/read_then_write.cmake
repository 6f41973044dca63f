korvo_test(io_read_then_write_test ${CMAKE_CURRENT_LIST_DIR}/read_then_write_test.cpp)
