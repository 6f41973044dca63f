korvo_test(cut_messages_test ${CMAKE_CURRENT_LIST_DIR}/cut_messages_test.cpp)
