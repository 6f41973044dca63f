korvo_bench(read_records_bench ${CMAKE_CURRENT_LIST_DIR}/read_records_bench.cpp)
