korvo_test(report_test ${CMAKE_CURRENT_LIST_DIR}/report_test.cpp)
