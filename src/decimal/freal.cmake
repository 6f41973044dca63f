target_sources(korvo_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/freal_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/freal_round.cpp
  ${CMAKE_CURRENT_LIST_DIR}/freal_addsub.cpp
  ${CMAKE_CURRENT_LIST_DIR}/freal_compare.cpp
  ${CMAKE_CURRENT_LIST_DIR}/freal_mul.cpp
  ${CMAKE_CURRENT_LIST_DIR}/freal_div.cpp)
