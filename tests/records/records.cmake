korvo_test(records_test ${CMAKE_CURRENT_LIST_DIR}/records_test.cpp)
add_executable(records_c_header ${CMAKE_CURRENT_LIST_DIR}/c_header.c)
target_link_libraries(records_c_header PRIVATE korvo)
add_test(NAME records_c_header COMMAND records_c_header)
