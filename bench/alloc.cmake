korvo_bench(alloc_bench ${CMAKE_CURRENT_LIST_DIR}/alloc_bench.cpp)
# jemalloc and mimalloc join as peers when their development packages are
# installed (scripts/packages.txt lists them).
find_library(KORVO_JEMALLOC_LIBRARY jemalloc)
if(KORVO_JEMALLOC_LIBRARY)
  target_compile_definitions(alloc_bench PRIVATE KORVO_HAVE_JEMALLOC)
  target_link_libraries(alloc_bench PRIVATE ${KORVO_JEMALLOC_LIBRARY})
endif()
find_library(KORVO_MIMALLOC_LIBRARY mimalloc)
if(KORVO_MIMALLOC_LIBRARY)
  target_compile_definitions(alloc_bench PRIVATE KORVO_HAVE_MIMALLOC)
  target_link_libraries(alloc_bench PRIVATE ${KORVO_MIMALLOC_LIBRARY})
endif()
