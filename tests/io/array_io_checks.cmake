korvo_test(array_io_checks_test ${CMAKE_CURRENT_LIST_DIR}/array_io_checks_test.cpp)
