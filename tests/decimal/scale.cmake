korvo_test(scale_test ${CMAKE_CURRENT_LIST_DIR}/scale_test.cpp)
