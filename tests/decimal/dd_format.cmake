korvo_test(dd_format_cases_test ${CMAKE_CURRENT_LIST_DIR}/dd_format_cases_test.cpp)
korvo_test(dd_format_oracle_test ${CMAKE_CURRENT_LIST_DIR}/dd_format_oracle_test.cpp)
