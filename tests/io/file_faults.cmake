korvo_test(io_file_faults_test ${CMAKE_CURRENT_LIST_DIR}/file_faults_test.cpp)
