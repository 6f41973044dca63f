korvo_test(io_read_seq_test ${CMAKE_CURRENT_LIST_DIR}/read_seq_test.cpp)
