# WRITE to a file through the WRITE pair against gfortran and flang-new-19
# (compiled by the program itself when it starts).
korvo_bench(external_write_bench ${CMAKE_CURRENT_LIST_DIR}/external_write_bench.cpp)
target_link_libraries(external_write_bench PRIVATE ${CMAKE_DL_LIBS})
