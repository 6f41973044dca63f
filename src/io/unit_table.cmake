# The unit table, unit lookup and locking, NEWUNIT numbers, child pseudo units.
target_sources(korvo_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/unit_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/newunit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/child_units.cpp)
