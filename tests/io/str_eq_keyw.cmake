korvo_test(io_str_eq_keyw_test ${CMAKE_CURRENT_LIST_DIR}/str_eq_keyw_test.cpp)
