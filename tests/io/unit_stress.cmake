korvo_test(io_unit_stress_test ${CMAKE_CURRENT_LIST_DIR}/unit_stress_test.cpp)
