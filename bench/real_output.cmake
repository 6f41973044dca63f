# WRITE of 1,000,000 doubles into a CHARACTER(32) array internal file under
# (ES24.16), (F20.6) and (RU,ES24.16); the runtimes of gfortran and of
# flang-new-19, when they are installed, run the same statements in the same
# program as the peers.
korvo_bench(real_output_bench ${CMAKE_CURRENT_LIST_DIR}/real_output_bench.cpp)
find_program(KORVO_BENCH_GFORTRAN gfortran)
if(KORVO_BENCH_GFORTRAN)
  execute_process(COMMAND ${KORVO_BENCH_GFORTRAN} -print-file-name=libgfortran.so
    OUTPUT_VARIABLE real_output_libgfortran OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(real_output_peer ${CMAKE_CURRENT_BINARY_DIR}/real_output_peer.o)
  add_custom_command(OUTPUT ${real_output_peer}
    COMMAND ${KORVO_BENCH_GFORTRAN} -O2 -fPIC -J ${CMAKE_CURRENT_BINARY_DIR} -c
            ${CMAKE_CURRENT_LIST_DIR}/real_output_peer.f90 -o ${real_output_peer}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/real_output_peer.f90)
  target_sources(real_output_bench PRIVATE ${real_output_peer})
  target_link_libraries(real_output_bench PRIVATE ${real_output_libgfortran})
  target_compile_definitions(real_output_bench PRIVATE KORVO_GFORTRAN_PEER=1)
endif()
find_program(KORVO_BENCH_FLANG flang-new-19)
find_program(KORVO_BENCH_OBJCOPY objcopy)
find_library(KORVO_FLANG_RUNTIME FortranRuntime PATHS /usr/lib/llvm-19/lib NO_DEFAULT_PATH)
find_library(KORVO_FLANG_DECIMAL FortranDecimal PATHS /usr/lib/llvm-19/lib NO_DEFAULT_PATH)
if(KORVO_BENCH_FLANG AND KORVO_BENCH_OBJCOPY AND KORVO_FLANG_RUNTIME AND KORVO_FLANG_DECIMAL)
  # The same source, its entry renamed so that both peers live together.
  set(flang_dir ${CMAKE_CURRENT_BINARY_DIR}/flang_peer)
  set(flang_peer ${flang_dir}/real_output_peer.o)
  add_custom_command(OUTPUT ${flang_peer}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${flang_dir}
    COMMAND ${KORVO_BENCH_FLANG} -O2 -fPIC -w -module-dir ${flang_dir} -c
            ${CMAKE_CURRENT_LIST_DIR}/real_output_peer.f90 -o ${flang_dir}/compiled.o
    COMMAND ${KORVO_BENCH_OBJCOPY} --redefine-sym peer_write=flang_peer_write ${flang_dir}/compiled.o ${flang_peer}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/real_output_peer.f90)
  target_sources(real_output_bench PRIVATE ${flang_peer})
  target_link_libraries(real_output_bench PRIVATE ${KORVO_FLANG_RUNTIME} ${KORVO_FLANG_DECIMAL})
  target_compile_definitions(real_output_bench PRIVATE KORVO_FLANG_PEER=1)
endif()
