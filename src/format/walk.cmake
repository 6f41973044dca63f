target_sources(korvo_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/walk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/walk_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/walk_memo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/walk_list.cpp)
