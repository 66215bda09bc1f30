# The Debian package: `cpack -G DEB` in a build folder (scripts/package.sh
# makes a release build for it) gives orn_<version>_<arch>.deb with everything
# cmake --install puts in place, under /usr. Its dependencies on shared
# libraries (SFML, OpenGL, the C++ runtime, ...) are read from the program by
# dpkg-shlibdeps, so they match what it was linked against. The desktop menu,
# the file type and the icon caches are updated by the triggers of the
# packages that own those caches; the package needs no scripts of its own.
set(ORN_PACKAGE_MAINTAINER "ORN maintainers <orn@brightmoss.example>" CACHE STRING
    "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orn)
set(CPACK_PACKAGE_VENDOR "ORN")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ORN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for 2D game levels with tile maps, particles and live shaders")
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
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
