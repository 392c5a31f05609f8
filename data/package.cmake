# package.cmake -- the Debian package y3d_VERSION_ARCH.deb, made by cpack (scripts/package
# configures a build folder of its own with Y3D_PACKAGE=ON and CMAKE_INSTALL_PREFIX=/usr).

set(Y3D_PACKAGE_MAINTAINER
    "y3d maintainers <maintainers@users.noreply.c-seed-373a0c8b.example>"
    CACHE STRING "The package's Maintainer field")

# Files compressed as Debian installs them: gzip -9 -n, no name or time inside. Defines
# the target NAME and sets OUT to the .gz files beside FILES.
function(y3d_gzip_for_package name out)
  set(made)
  foreach(file ${ARGN})
    add_custom_command(
      OUTPUT ${file}.gz
      COMMAND gzip -9 -n -k -f ${file}
      DEPENDS ${file}
      VERBATIM)
    list(APPEND made ${file}.gz)
  endforeach()
  add_custom_target(${name} ALL DEPENDS ${made})
  set(${out} ${made} PARENT_SCOPE)
endfunction()

string(TIMESTAMP y3d_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(y3d_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog)
configure_file(changelog.in ${y3d_changelog} @ONLY)
y3d_gzip_for_package(changelog_gz y3d_changelog_gz ${y3d_changelog})
set(y3d_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/y3d)
install(FILES ${y3d_changelog_gz} copyright DESTINATION ${y3d_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME y3d)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the y3d developers")
set(CPACK_PACKAGE_CONTACT "${Y3D_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time 3D demonstration from MS-DOS, ported to Linux")
# Lines of at most 79 columns once the control file indents them.
set(CPACK_PACKAGE_DESCRIPTION
    "A faithful port of a 1990s demonstration written for MS-DOS with a VGA
adapter: it reads a scene of six textures, a palette and a cube, reports it
in Portuguese, and spins the textured cube over a background in the
320 x 200, 256-colour screen until Esc. Every pixel it draws and every byte
it prints is what the DOS program drew and printed. It shows the screen in a
window or in the terminal, and records it as PNG frames or an animated GIF.

y3d-scene makes and checks scene files, from pictures and from models of 3D
tools (Wavefront OBJ); y3d-toolkit runs the program's graphics toolkit from
a script.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: from the shared libraries that the programs link, by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
