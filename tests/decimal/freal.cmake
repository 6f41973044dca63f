korvo_test(freal_test ${CMAKE_CURRENT_LIST_DIR}/freal_test.cpp)
