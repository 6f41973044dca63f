korvo_bench(dd_format_bench ${CMAKE_CURRENT_LIST_DIR}/dd_format_bench.cpp)
