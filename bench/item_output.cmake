korvo_bench(item_output_bench ${CMAKE_CURRENT_LIST_DIR}/item_output_bench.cpp)
