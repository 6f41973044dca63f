korvo_test(negative_width_test ${CMAKE_CURRENT_LIST_DIR}/negative_width_test.cpp)
