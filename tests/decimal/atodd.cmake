korvo_test(atodd_oracle_test ${CMAKE_CURRENT_LIST_DIR}/atodd_oracle_test.cpp)
korvo_test(atodd_cases_test ${CMAKE_CURRENT_LIST_DIR}/atodd_cases_test.cpp)
