korvo_test(insertion_real_test ${CMAKE_CURRENT_LIST_DIR}/insertion_real_test.cpp)
