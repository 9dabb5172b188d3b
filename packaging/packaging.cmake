# What an installation holds beyond the two programs, and the Debian package made of it
# (cpack -G DEB in the build folder). Included by the top CMakeLists after the programs.
include(GNUInstallDirs)

# bin/velkar-optimiser is a symlink to the real program, so that the program finds its
# Includes folder beside itself (it resolves its own path through the link). The link is made
# in the build folder and installed as a file, so that it is in the install manifest and a
# package removes it with the rest. Its target is relative, so it holds under any prefix.
# bin/velkar-shorten likewise.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
set(VELKAR_PROGRAMS velkar-optimiser)
if(NOT WIN32)
  list(APPEND VELKAR_PROGRAMS velkar-shorten)
endif()
foreach(program ${VELKAR_PROGRAMS})
  file(RELATIVE_PATH link_target /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBEXECDIR}/velkar/${program})
  file(CREATE_LINK ${link_target} ${CMAKE_BINARY_DIR}/install-links/${program} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/install-links/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES man/MpasmWin.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velkar-optimiser)

set(CPACK_PACKAGE_NAME velkar-optimiser)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "velkar-optimiser developers <velkar-optimiser@localhost>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# MpasmWin runs gputils' gpasm; the libraries the programs link come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS gputils)
find_program(VELKAR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VELKAR_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "gputils, libc6, libstdc++6, libgcc-s1")
endif()
set(CPACK_GENERATOR DEB)
include(CPack)
