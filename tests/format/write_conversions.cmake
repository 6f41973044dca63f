korvo_test(write_integer_test ${CMAKE_CURRENT_LIST_DIR}/write_integer_test.cpp)
korvo_test(write_logical_char_test ${CMAKE_CURRENT_LIST_DIR}/write_logical_char_test.cpp)
