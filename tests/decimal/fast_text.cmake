korvo_test(fast_text_test ${CMAKE_CURRENT_LIST_DIR}/fast_text_test.cpp)
