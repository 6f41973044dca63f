target_sources(korvo_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/nearest_d.cpp ${CMAKE_CURRENT_LIST_DIR}/nearest_r.cpp)
