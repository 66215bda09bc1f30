# Installing the editor as a desktop application (cmake --install, any prefix,
# DESTDIR honoured):
#   bin/orn                                   the editor
#   share/orn/Res/                            its images and font
#   share/applications/orn.desktop            the menu entry, handler of .orn files
#   share/mime/packages/orn.xml               the file type of .orn project files
#   share/icons/hicolor/<n>x<n>/apps/orn.png  icons made from Res/ORNlogo.png
#   share/man/man1/orn.1.gz                   the manual page
#   share/doc/orn/                            README, user guide, font licence
#   share/orn/examples/                       the example level (Projects/example.orn and its files)
# The installed editor finds its resources relative to its own place, so the
# installation can be moved as a whole.
include(GNUInstallDirs)

set(ORN_RESOURCE_FILES ORNlogo.png bg.jpg Montserrat.ttf FileIcons.png origin.png arrows.png Rotate.png)
if(NOT EXISTS ${CMAKE_SOURCE_DIR}/Res/Montserrat.ttf)
  message(WARNING "Res/Montserrat.ttf is missing: the installation needs it "
                  "(scripts/common.sh's fetch_font, run by ./run.sh and ./test.sh, fetches it)")
endif()

# Where the program looks for the installed resources, seen from its bin folder.
file(RELATIVE_PATH ORN_RESOURCES_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/orn/Res)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/editor/core/app/StartFolders.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  ORN_RESOURCES_FROM_BIN="${ORN_RESOURCES_FROM_BIN}")

# ---- icons, made at build time ----
set(ORN_ICON_SIZES 16 22 24 32 48 64 128)
add_executable(orn_icongen tools/icongen.cpp)
target_include_directories(orn_icongen PRIVATE ${STB_INCLUDE_DIRS})
target_link_libraries(orn_icongen PRIVATE sfml-graphics)
set_source_files_properties(tools/icongen.cpp PROPERTIES COMPILE_OPTIONS -w) # stb's header
set(_icons)
foreach(_size IN LISTS ORN_ICON_SIZES)
  list(APPEND _icons ${CMAKE_BINARY_DIR}/icons/hicolor/${_size}x${_size}/apps/orn.png
                     ${CMAKE_BINARY_DIR}/icons/hicolor/${_size}x${_size}/mimetypes/application-x-orn-project.png)
endforeach()
add_custom_command(OUTPUT ${_icons}
  COMMAND orn_icongen ${CMAKE_SOURCE_DIR}/Res/ORNlogo.png ${CMAKE_BINARY_DIR}/icons/hicolor ${ORN_ICON_SIZES}
  DEPENDS orn_icongen ${CMAKE_SOURCE_DIR}/Res/ORNlogo.png
  COMMENT "Making the desktop icons from Res/ORNlogo.png")

# ---- the manual page, its key table taken from README.md ----
set(_man ${CMAKE_BINARY_DIR}/man/orn.1)
add_custom_command(OUTPUT ${_man}.gz
  COMMAND ${CMAKE_COMMAND} -DREADME=${CMAKE_SOURCE_DIR}/README.md -DTEMPLATE=${CMAKE_SOURCE_DIR}/packaging/orn.1.in
          -DOUTPUT=${_man} -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMAND gzip -9nkf ${_man}
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/orn.1.in ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMENT "Writing the manual page")

add_custom_target(orn_desktop_files ALL DEPENDS ${_icons} ${_man}.gz)

# ---- install ----
install(TARGETS orn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
list(TRANSFORM ORN_RESOURCE_FILES PREPEND ${CMAKE_SOURCE_DIR}/Res/ OUTPUT_VARIABLE _resources)
install(FILES ${_resources} DESTINATION ${CMAKE_INSTALL_DATADIR}/orn/Res)
install(FILES packaging/orn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/orn-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME orn.xml)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(ORN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/orn)
install(FILES README.md packaging/Montserrat-OFL.txt DESTINATION ${ORN_DOC_DIR})
install(DIRECTORY docs/ DESTINATION ${ORN_DOC_DIR}/docs)
# The example level ("Open example level" copies it into the user's Projects).
install(DIRECTORY examples/level/ DESTINATION ${CMAKE_INSTALL_DATADIR}/orn/examples)

# ---- the runtime library for games (find_package(ORN) / pkg-config orn-runtime) ----
#   include/orn/Level.hpp                     the public header
#   lib/liborn-runtime.a                      the library (static; needs SFML's graphics, window, system)
#   lib/cmake/ORN/                            the CMake package: ORN::runtime
#   lib/pkgconfig/orn-runtime.pc              the same for pkg-config
include(CMakePackageConfigHelpers)
set(ORN_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ORN)
install(TARGETS orn-runtime EXPORT ORNTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES include/orn/Level.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orn)
install(EXPORT ORNTargets NAMESPACE ORN:: DESTINATION ${ORN_CMAKE_PACKAGE_DIR})
configure_package_config_file(cmake/ORNConfig.cmake.in ${CMAKE_BINARY_DIR}/ORNConfig.cmake
  INSTALL_DESTINATION ${ORN_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/ORNConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/ORNConfig.cmake ${CMAKE_BINARY_DIR}/ORNConfigVersion.cmake
  DESTINATION ${ORN_CMAKE_PACKAGE_DIR})
file(RELATIVE_PATH ORN_PC_PREFIX_FROM_PCDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" ORN_PC_PREFIX_FROM_PCDIR "${ORN_PC_PREFIX_FROM_PCDIR}")
configure_file(packaging/orn-runtime.pc.in ${CMAKE_BINARY_DIR}/orn-runtime.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/orn-runtime.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
