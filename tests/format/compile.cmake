korvo_test(format_compile_test ${CMAKE_CURRENT_LIST_DIR}/compile_test.cpp)
