korvo_test(format_establish_test ${CMAKE_CURRENT_LIST_DIR}/establish_test.cpp)
