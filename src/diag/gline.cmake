# Program-unit tracking and the traceback.
target_sources(korvo_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gline.cpp)
