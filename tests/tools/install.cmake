# The installed tree and the Debian package.  A consumer built without the
# sanitizers cannot load a sanitized library, so these run in plain builds.
if(NOT KORVO_SANITIZE)
  add_test(NAME install_tree_consumers
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/scripts/check_install.sh ${PROJECT_BINARY_DIR}
            ${CMAKE_CURRENT_LIST_DIR}/consumer ${CMAKE_C_COMPILER})
  find_program(KORVO_DPKG dpkg)
  if(KORVO_DPKG)
    add_test(NAME debian_package
      COMMAND ${CMAKE_CURRENT_LIST_DIR}/scripts/check_deb.sh ${PROJECT_BINARY_DIR})
    set_tests_properties(debian_package PROPERTIES RUN_SERIAL TRUE)
  endif()
endif()
