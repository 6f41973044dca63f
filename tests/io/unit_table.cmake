korvo_test(io_unit_table_test ${CMAKE_CURRENT_LIST_DIR}/unit_table_test.cpp)
