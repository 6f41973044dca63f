korvo_test(caller_rounding_test ${CMAKE_CURRENT_LIST_DIR}/caller_rounding_test.cpp)
