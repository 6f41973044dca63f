korvo_test(nearest_parse_test ${CMAKE_CURRENT_LIST_DIR}/nearest_parse_test.cpp)
