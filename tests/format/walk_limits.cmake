korvo_test(format_walk_limits_test ${CMAKE_CURRENT_LIST_DIR}/walk_limits_test.cpp)
