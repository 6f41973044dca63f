korvo_test(io_preconnect_test ${CMAKE_CURRENT_LIST_DIR}/preconnect_test.cpp)
