# The Debian packages: `cpack -G DEB` in a build folder (scripts/package.sh
# makes a release build for it) gives one package per install component,
# together everything cmake --install puts in place, under /usr:
#   orn_<version>_<arch>.deb                  the editor (component editor)
#   liborn-runtime<major>_<version>_<arch>.deb   the shared runtime library (component runtime)
#   liborn-runtime-dev_<version>_<arch>.deb   headers, static library, .so link, CMake and
#                                             pkg-config files (component dev) Its dependencies on shared
# libraries (SFML, OpenGL, the C++ runtime, ...) are read from the program by
# dpkg-shlibdeps, so they match what it was linked against. The desktop menu,
# the file type and the icon caches are updated by the triggers of the
# packages that own those caches; the package needs no scripts of its own.
set(ORN_PACKAGE_MAINTAINER "ORN maintainers <orn@brightmoss.example>" CACHE STRING
    "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL editor runtime dev)
set(CPACK_PACKAGE_NAME orn)
set(CPACK_PACKAGE_VENDOR "ORN")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ORN_PACKAGE_MAINTAINER})
# Each package's description starts with its own summary line (so no
# CPACK_PACKAGE_DESCRIPTION_SUMMARY, which CPack would put before each).
set(ORN_EDITOR_SUMMARY "editor for 2D game levels with tile maps, particles and live shaders")
# One string: separate quoted pieces would become a list joined by ';'.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "ORN is a desktop editor for 2D game levels. A level holds sprites, tile maps\n"
    "and particle systems on z layers, each with a texture, colour, blend mode,\n"
    "transform and optional GLSL shaders whose uniforms are edited live. Tile maps\n"
    "are painted from a palette with undo; particle effects are designed live and\n"
    "exported; a level is saved as one text project file (.orn).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# xdg-open shows the download page from the update notice.
set(CPACK_DEBIAN_EDITOR_PACKAGE_RECOMMENDS "xdg-utils")

set(CPACK_DEBIAN_EDITOR_PACKAGE_NAME orn)
set(CPACK_DEBIAN_EDITOR_DESCRIPTION "${ORN_EDITOR_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")

string(CONCAT _orn_runtime_about
    "orn-runtime loads and draws levels made with the ORN editor exactly as the\n"
    "editor shows them: z layers, blend modes, colours, transforms, sprites, tile\n"
    "maps, particle systems and GLSL shaders with their saved uniform values. It\n"
    "is a C++17 library on SFML.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${ORN_RUNTIME_PACKAGE})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "library for games that show ORN levels\n${_orn_runtime_about}\n.\nThis package holds the shared library.")
# The shlibs file lets packages built against the library depend on this one
# (written for the packages holding shared libraries: this one only); the
# trigger has dpkg run ldconfig after install and removal.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/runtime/triggers)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME liborn-runtime-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION "library for games that show ORN levels (development files)\n${_orn_runtime_about}\n.\n"
    "This package holds the header, the static library and the files CMake's\nfind_package(ORN) and pkg-config read.")
# Only a link and a static archive: no shared objects of its own to read.
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${ORN_RUNTIME_PACKAGE} (= ${PROJECT_VERSION}), libsfml-dev (>= 2.5), libpng-dev")
set(CPACK_DEBIAN_DEV_PACKAGE_RECOMMENDS "pkg-config")
include(CPack)
