korvo_test(io_write_seq_test ${CMAKE_CURRENT_LIST_DIR}/write_seq_test.cpp)
