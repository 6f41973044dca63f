target_sources(korvo_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/read_integer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_real_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_real.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_rounding.cpp)
