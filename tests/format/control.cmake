korvo_test(format_control_test ${CMAKE_CURRENT_LIST_DIR}/control_test.cpp)
