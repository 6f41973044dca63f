korvo_test(read_strtod_test ${CMAKE_CURRENT_LIST_DIR}/read_strtod_test.cpp)
