target_sources(korvo_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/write_real_fe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/write_real_en_g.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_entry_points.cpp)
