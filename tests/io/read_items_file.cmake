korvo_test(io_read_items_file_test ${CMAKE_CURRENT_LIST_DIR}/read_items_file_test.cpp)
