korvo_bench(nearest_parse_bench ${CMAKE_CURRENT_LIST_DIR}/nearest_parse_bench.cpp)
