korvo_test(expand_test ${CMAKE_CURRENT_LIST_DIR}/expand_test.cpp)
