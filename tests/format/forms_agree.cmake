korvo_test(forms_agree_test ${CMAKE_CURRENT_LIST_DIR}/forms_agree_test.cpp)
