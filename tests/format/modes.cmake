korvo_test(format_modes_test ${CMAKE_CURRENT_LIST_DIR}/modes_test.cpp)
