korvo_test(io_open_test ${CMAKE_CURRENT_LIST_DIR}/open_test.cpp)
