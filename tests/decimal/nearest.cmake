korvo_test(nearest_test ${CMAKE_CURRENT_LIST_DIR}/nearest_test.cpp)
