korvo_test(conditions_test ${CMAKE_CURRENT_LIST_DIR}/conditions_test.cpp)
