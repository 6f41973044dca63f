korvo_test(format_context_test ${CMAKE_CURRENT_LIST_DIR}/context_test.cpp)
