korvo_test(format_walk_memo_test ${CMAKE_CURRENT_LIST_DIR}/walk_memo_test.cpp)
