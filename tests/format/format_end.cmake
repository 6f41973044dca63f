korvo_test(format_end_test ${CMAKE_CURRENT_LIST_DIR}/format_end_test.cpp)
