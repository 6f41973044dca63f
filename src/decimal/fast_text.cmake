target_sources(korvo_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/directed_digits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fast_text_f.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fast_text_e.cpp)
