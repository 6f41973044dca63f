korvo_test(nearest_digits_test ${CMAKE_CURRENT_LIST_DIR}/nearest_digits_test.cpp)
