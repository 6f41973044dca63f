korvo_test(log_test ${CMAKE_CURRENT_LIST_DIR}/log_test.cpp)
target_link_libraries(log_test PRIVATE quadmath)
# clang does not search GCC's own header directory, where quadmath.h lives:
# give it a directory that holds that header (and its companion) only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include/quadmath.h
    OUTPUT_VARIABLE quadmath_h OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(quadmath_dir ${quadmath_h} DIRECTORY)
  set(quadmath_inc ${CMAKE_CURRENT_BINARY_DIR}/quadmath-include)
  file(MAKE_DIRECTORY ${quadmath_inc})
  foreach(header quadmath.h quadmath_weak.h)
    file(CREATE_LINK ${quadmath_dir}/${header} ${quadmath_inc}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(log_test SYSTEM PRIVATE ${quadmath_inc})
endif()
