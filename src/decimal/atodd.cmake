target_sources(korvo_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/atodd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/atodd_fast.cpp
  ${CMAKE_CURRENT_LIST_DIR}/atodd_exact.cpp)
