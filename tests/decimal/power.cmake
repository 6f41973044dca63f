korvo_test(power_test ${CMAKE_CURRENT_LIST_DIR}/power_test.cpp)
