korvo_test(read_integer_test ${CMAKE_CURRENT_LIST_DIR}/read_integer_test.cpp)
korvo_test(read_real_test ${CMAKE_CURRENT_LIST_DIR}/read_real_test.cpp)
korvo_test(read_field_test ${CMAKE_CURRENT_LIST_DIR}/read_field_test.cpp)
