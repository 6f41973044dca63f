korvo_test(wide_exponent_test ${CMAKE_CURRENT_LIST_DIR}/wide_exponent_test.cpp)
