korvo_test(format_walk_test ${CMAKE_CURRENT_LIST_DIR}/walk_test.cpp)
