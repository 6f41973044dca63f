korvo_test(write_real_test ${CMAKE_CURRENT_LIST_DIR}/write_real_test.cpp)
