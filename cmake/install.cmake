# Installation: the shared object with its soname links, the public header,
# the command-line tool and its manual page, a pkg-config file and a CMake
# package (find_package(korvo) gives the imported target korvo::korvo); and
# a Debian package of the same tree (cpack -G DEB).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Consumers of the installed tree find the header under the include folder;
# the build tree keeps using the source folder.
set_target_properties(korvo PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>")
set_target_properties(korvo-format PROPERTIES
  INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")

install(TARGETS korvo EXPORT korvoTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT development FILES_MATCHING PATTERN "*.h")
install(TARGETS korvo-format RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/docs/korvo-format.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/docs/calling-sequences.md ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT development)

# pkg-config: paths relative to the prefix the tree is installed under.
file(RELATIVE_PATH KORVO_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
set(KORVO_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(KORVO_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
configure_file(${PROJECT_SOURCE_DIR}/cmake/korvo.pc.in ${PROJECT_BINARY_DIR}/korvo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/korvo.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

set(KORVO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/korvo)
install(EXPORT korvoTargets NAMESPACE korvo:: DESTINATION ${KORVO_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/korvoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/korvoConfig.cmake INSTALL_DESTINATION ${KORVO_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/korvoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/korvoConfig.cmake ${PROJECT_BINARY_DIR}/korvoConfigVersion.cmake
  DESTINATION ${KORVO_CMAKE_DIR} COMPONENT development)

# The Debian package holds the whole tree under /usr.
set(CPACK_PACKAGE_NAME korvo)
set(CPACK_PACKAGE_VENDOR "korvo developers")
set(CPACK_PACKAGE_CONTACT "korvo developers <korvo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Runtime support library for compiled Fortran programs")
set(CPACK_PACKAGE_DESCRIPTION
  "Formatted I/O under Fortran formats, exact binary-decimal conversion, units and files, internal files, run-time error reports and page-coloured allocation for compiled Fortran code, with the korvo-format command-line tool.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1")
set(CPACK_DEB_COMPONENT_INSTALL OFF)
include(CPack)
