# SPDX-License-Identifier: GPL-3.0-or-later
# `make package`: a Debian package of the installed tree (programs in /usr/bin, shipped files in
# /usr/share/tessaly, the copyright and changelog in /usr/share/doc/tessaly, the man pages). Its dependencies are the Debian packages of the shared libraries the programs
# link, found by dpkg-shlibdeps, and those of what Qt loads at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaly)
set(CPACK_PACKAGE_VENDOR "Norvane Software")
# The maintainer, as the changelog (data/changelog) names it.
set(CPACK_PACKAGE_CONTACT "Norvane Software <packages@norvane.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.norvane.com/")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tessaly keeps a private trader's local library of end-of-day price histories of stocks,
indices, funds and currency pairs, one comma-separated file per security, brings it up to
date from a quote service, and converts it into plain-text layouts and MetaStock databases.
The package holds the window (tessaly) and the command line for scripts (tessaly-cli).")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time rather than linked, so the package names them itself: libcurl with the first
# request, and by Qt the SVG icon engine and image plugins.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4")
if(TESSALY_GUI)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libqt6svg6")
endif()

include(CPack)
