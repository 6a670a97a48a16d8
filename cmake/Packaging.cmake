# Everything an administrator or the author of another program of the game
# gets from `cmake --install` and from the Debian package: the CMake package
# Kravon (target Kravon::common), kravon.pc for pkg-config, and the package
# itself through CPack, and the README with its pages.  The programs, the
# library and its headers and the man pages install from their own
# directories.

include(CMakePackageConfigHelpers)

set(KRV_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kravon)

install(EXPORT KravonTargets
        NAMESPACE Kravon::
        DESTINATION ${KRV_CMAKE_PACKAGE_DIR})
configure_package_config_file(cmake/KravonConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/KravonConfig.cmake
  INSTALL_DESTINATION ${KRV_CMAKE_PACKAGE_DIR})
# A program built against 1.x reads and writes the same files with any 1.y.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/KravonConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/KravonConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/KravonConfigVersion.cmake
        DESTINATION ${KRV_CMAKE_PACKAGE_DIR})

# kravon.pc names its prefix outright, and the prefix is only known when the
# files are installed: `cmake --install --prefix P` puts them under P, the
# Debian package under /usr, both from the same build.  So the file is made in
# two steps: everything but the prefix now, the prefix at install time.
set(KRV_PC_PREFIX "@KRV_PC_PREFIX@")
configure_file(cmake/kravon.pc.in ${CMAKE_CURRENT_BINARY_DIR}/kravon.pc.template @ONLY)
# The ZIP for Windows is unpacked anywhere: its file finds the prefix from
# where it lies itself (pkg-config's pcfiledir, two folders up).
if(WIN32)
  set(krv_pc_prefix_at_install "\\\${pcfiledir}/../..")
else()
  set(krv_pc_prefix_at_install "\${CMAKE_INSTALL_PREFIX}")
endif()
install(CODE "
  set(KRV_PC_PREFIX \"${krv_pc_prefix_at_install}\")
  configure_file(\"${CMAKE_CURRENT_BINARY_DIR}/kravon.pc.template\"
                 \"${CMAKE_CURRENT_BINARY_DIR}/kravon.pc\" @ONLY)
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kravon.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The README and its pages keep their places relative to each other, so that
# the README's links to docs/ and its pictures work where they are installed.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB krv_doc_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${krv_doc_pages} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# What the Debian package's postinst does, said for an installation by hand.
if(NOT WIN32)
  install(CODE "
    message(STATUS \"On a shared host, krvprt and krvmap read the worlds of the group ${KRV_GROUP} for its players.
   As root, make the group and the two programs setgid to it:
     getent group ${KRV_GROUP} >/dev/null || addgroup --system ${KRV_GROUP}
     chgrp ${KRV_GROUP} \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/krvprt \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/krvmap
     chmod 2755 \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/krvprt \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/krvmap\")
  ")
endif()

# The Debian package: `cpack -G DEB` in the build directory.
set(CPACK_PACKAGE_NAME kravon-admin-kit)
set(CPACK_PACKAGE_VENDOR "Kravon administration team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kravon administration kit: world creator, printout, map, dump, load and library")
set(CPACK_PACKAGE_DESCRIPTION "The game administrator's programs for Kravon, a turn-based multi-player
strategy game: krvcre makes a new world, krvprt prints the state of one country,
krvmap draws what one country sees as a PNG picture, krvdump writes every
data file of a world as one JSON document and krvload puts such a document
back into the data files.
The package also holds the shared library that the game's other programs link
(libkrvcommon.a with its headers, a CMake package and a pkg-config file).")
set(CPACK_PACKAGE_CONTACT "Kravon administration team <kravon@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies are read off the programs by dpkg-shlibdeps, so the libc
# version is the one the build machine really linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs go into the package stripped, as Debian ships them (the
# library archive keeps its symbols: only programs are stripped).
set(CPACK_STRIP_FILES ON)
# The maintainer scripts make the kit's group and krvprt and krvmap setgid to
# it (dpkg-statoverride); addgroup is adduser's.
set(KRV_DEB_BINDIR ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
foreach(script IN ITEMS postinst postrm)
  configure_file(cmake/debian/${script}.in ${CMAKE_CURRENT_BINARY_DIR}/debian/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst ${CMAKE_CURRENT_BINARY_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS adduser)
set(CPACK_GENERATOR DEB)
# For Windows a ZIP of the same files: `cpack -G ZIP` (or plain `cpack`) in
# the build directory gives kravon-admin-kit-<version>-win64.zip, one folder
# with bin/, lib/, include/ and share/doc/ inside, to be unpacked anywhere.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  set(CPACK_SYSTEM_NAME win64)
endif()
include(CPack)
