korvo_test(read_quick_test ${CMAKE_CURRENT_LIST_DIR}/read_quick_test.cpp)
