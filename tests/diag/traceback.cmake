korvo_test(traceback_test ${CMAKE_CURRENT_LIST_DIR}/traceback_test.cpp)
