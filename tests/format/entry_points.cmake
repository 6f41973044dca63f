korvo_test(entry_points_test ${CMAKE_CURRENT_LIST_DIR}/entry_points_test.cpp)
korvo_test(entry_points_death_test ${CMAKE_CURRENT_LIST_DIR}/entry_points_death_test.cpp)
