# The start-up connection of units 0, 5 and 6 to the standard streams.
target_sources(korvo_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/standard_units.cpp)
