korvo_test(directed_digits_test ${CMAKE_CURRENT_LIST_DIR}/directed_digits_test.cpp)
