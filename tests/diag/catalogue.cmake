korvo_test(catalogue_test ${CMAKE_CURRENT_LIST_DIR}/catalogue_test.cpp)
