korvo_bench(dd_format_bench ${CMAKE_CURRENT_LIST_DIR}/dd_format_bench.cpp)
korvo_bench(atodd_bench ${CMAKE_CURRENT_LIST_DIR}/atodd_bench.cpp)
