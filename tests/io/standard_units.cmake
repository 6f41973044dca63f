korvo_test(io_standard_units_test ${CMAKE_CURRENT_LIST_DIR}/standard_units_test.cpp)
