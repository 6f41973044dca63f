korvo_test(write_real_test ${CMAKE_CURRENT_LIST_DIR}/write_real_test.cpp ${CMAKE_CURRENT_LIST_DIR}/real_complex_call.c)
korvo_test(write_real_death_test ${CMAKE_CURRENT_LIST_DIR}/write_real_death_test.cpp)
