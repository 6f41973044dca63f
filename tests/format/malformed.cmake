korvo_test(format_malformed_test ${CMAKE_CURRENT_LIST_DIR}/malformed_test.cpp)
