target_sources(korvo_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/str_eq_keyw.cpp)
