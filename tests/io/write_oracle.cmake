korvo_test(io_write_oracle_test ${CMAKE_CURRENT_LIST_DIR}/write_oracle_test.cpp)
