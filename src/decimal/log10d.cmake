target_sources(korvo_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/log10d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logdata.cpp)
