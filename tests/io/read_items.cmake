korvo_test(io_read_items_test ${CMAKE_CURRENT_LIST_DIR}/read_items_test.cpp)
