target_sources(korvo_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/digits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/digits_removal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dd_format_field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dd_format_f.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dd_format_e.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dd_fmt_infnan.cpp)
