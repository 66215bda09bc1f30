# Installing the editor as a desktop application (cmake --install, any prefix,
# DESTDIR honoured):
#   bin/orn                                   the editor
#   share/orn/Res/                            its images and font
#   share/applications/orn.desktop            the menu entry, handler of .orn files
#   share/mime/packages/orn.xml               the file type of .orn project files
#   share/thumbnailers/orn.thumbnailer        file managers' thumbnails of .orn files
#   share/icons/hicolor/<n>x<n>/apps/orn.png  icons made from Res/ORNlogo.png
#   share/man/man1/orn.1.gz                   the manual page
#   share/orn/schema/level.schema.json        the JSON Schema of levels as `orn convert` writes them
#   share/doc/orn/                            README, user guide, copyright (licences), changelog
#   share/metainfo/example.brightmoss.orn.metainfo.xml   the AppStream description
#   share/icons/hicolor/scalable/apps/orn.svg the scalable icon
#   share/orn/examples/                       the example level (Projects/example.orn and its files)
# The installed editor finds its resources relative to its own place, so the
# installation can be moved as a whole.
#
# Each file belongs to one install component, which becomes one Debian
# package: "editor" (orn, everything not named otherwise), "runtime" (the
# shared runtime library, liborn-runtime<major>) and "dev" (what a game is
# built with, liborn-runtime-dev).
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME editor)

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

# ---- the manual page: its key table taken from README.md, its command-line
# sections from the parser that makes the --help texts (tools/mangen.cpp) ----
add_executable(orn_mangen tools/mangen.cpp)
target_link_libraries(orn_mangen PRIVATE orn_editor_core)
set(_man ${CMAKE_BINARY_DIR}/man/orn.1)
add_custom_command(OUTPUT ${_man}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND orn_mangen ${CMAKE_BINARY_DIR}/man/synopsis.troff ${CMAKE_BINARY_DIR}/man/sections.troff
  COMMAND ${CMAKE_COMMAND} -DREADME=${CMAKE_SOURCE_DIR}/README.md -DTEMPLATE=${CMAKE_SOURCE_DIR}/packaging/orn.1.in
          -DOUTPUT=${_man} -DVERSION=${PROJECT_VERSION} -DSYNOPSIS=${CMAKE_BINARY_DIR}/man/synopsis.troff
          -DSECTIONS=${CMAKE_BINARY_DIR}/man/sections.troff -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMAND gzip -9nkf ${_man}
  DEPENDS orn_mangen ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/orn.1.in ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
          ${CMAKE_SOURCE_DIR}/cmake/ReadmeKeyTable.cmake
  COMMENT "Writing the manual page")

add_custom_target(orn_desktop_files ALL DEPENDS ${_icons} ${_man}.gz)

# ---- install ----
install(TARGETS orn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
list(TRANSFORM ORN_RESOURCE_FILES PREPEND ${CMAKE_SOURCE_DIR}/Res/ OUTPUT_VARIABLE _resources)
install(FILES ${_resources} DESTINATION ${CMAKE_INSTALL_DATADIR}/orn/Res)
install(FILES packaging/orn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/orn-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME orn.xml)
# File managers (Nautilus, Thunar's tumbler) make thumbnails of .orn files with `orn render --thumbnail`.
install(FILES packaging/orn.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES schema/level.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/orn/schema)
set(ORN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/orn)
install(FILES README.md packaging/Montserrat-OFL.txt packaging/copyright DESTINATION ${ORN_DOC_DIR})
# The Debian changelog, compressed reproducibly (no name or time in the gzip header).
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(orn_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${ORN_DOC_DIR})
# Software centres: the AppStream description, and the icon at any size.
install(FILES packaging/orn.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  RENAME example.brightmoss.orn.metainfo.xml)
install(FILES packaging/orn.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# (The pictures' layout files are for the test that keeps them current.)
install(DIRECTORY docs/ DESTINATION ${ORN_DOC_DIR}/docs PATTERN "layout.txt" EXCLUDE PATTERN "*.layout.txt" EXCLUDE)
# The example level ("Open example level" copies it into the user's Projects).
install(DIRECTORY examples/level/ DESTINATION ${CMAKE_INSTALL_DATADIR}/orn/examples)

# ---- the runtime library for games (find_package(ORN) / pkg-config orn-runtime) ----
#   lib/liborn-runtime.so.<version>, .so.<major>   the shared library (component runtime)
#   include/orn/Level.hpp                     the public header (the rest: component dev)
#   lib/liborn-runtime.a                      the static library (needs SFML's graphics, window, system; libpng)
#   lib/liborn-runtime.so                     the link to the shared library
#   lib/cmake/ORN/                            the CMake package: ORN::runtime (static), ORN::runtime-shared
#   lib/pkgconfig/orn-runtime.pc              pkg-config's flags (the linker takes the shared library)
#   share/doc/liborn-runtime<major>/, share/doc/liborn-runtime-dev/   copyright and changelog of each package
#   share/lintian/overrides/liborn-runtime<major>  (component runtime) why lintian's ldconfig note does not apply
include(CMakePackageConfigHelpers)
set(ORN_RUNTIME_PACKAGE liborn-runtime${PROJECT_VERSION_MAJOR})
set(ORN_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ORN)
install(TARGETS orn-runtime EXPORT ORNTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(TARGETS orn-runtime-shared EXPORT ORNTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
install(FILES include/orn/Level.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orn COMPONENT dev)
install(EXPORT ORNTargets NAMESPACE ORN:: DESTINATION ${ORN_CMAKE_PACKAGE_DIR} COMPONENT dev)
configure_package_config_file(cmake/ORNConfig.cmake.in ${CMAKE_BINARY_DIR}/ORNConfig.cmake
  INSTALL_DESTINATION ${ORN_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/ORNConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/ORNConfig.cmake ${CMAKE_BINARY_DIR}/ORNConfigVersion.cmake
  DESTINATION ${ORN_CMAKE_PACKAGE_DIR} COMPONENT dev)
install(FILES packaging/runtime/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME ${ORN_RUNTIME_PACKAGE} COMPONENT runtime)
foreach(_component_doc IN ITEMS "runtime;${ORN_RUNTIME_PACKAGE}" "dev;liborn-runtime-dev")
  list(GET _component_doc 0 _component)
  list(GET _component_doc 1 _package)
  install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${_package} COMPONENT ${_component})
endforeach()
# The pkg-config file names the prefix the files are installed at (taken when
# installing, so `cmake --install --prefix` and DESTDIR staging are honoured),
# so pkg-config prints plain paths (-I/usr/include), never a path through the
# pkgconfig folder.
set(ORN_PC_PREFIX "@ORN_PC_PREFIX@") # kept for the install step
configure_file(packaging/orn-runtime.pc.in ${CMAKE_BINARY_DIR}/orn-runtime.pc.in @ONLY)
install(CODE "
  set(_pc_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
  file(READ \"${CMAKE_BINARY_DIR}/orn-runtime.pc.in\" _pc)
  string(REPLACE \"@ORN_PC_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" _pc \"\${_pc}\")
  file(MAKE_DIRECTORY \"\${_pc_dir}\")
  file(WRITE \"\${_pc_dir}/orn-runtime.pc\" \"\${_pc}\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_pc_dir}/orn-runtime.pc\")
  message(STATUS \"Installing: \${_pc_dir}/orn-runtime.pc\")
" COMPONENT dev)
