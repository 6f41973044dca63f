korvo_test(log_test ${CMAKE_CURRENT_LIST_DIR}/log_test.cpp)
target_link_libraries(log_test PRIVATE quadmath)
