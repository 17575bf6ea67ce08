# The Debian package, by CPack: `make deb` (scripts/build-deb.sh) configures a hardened build
# with Debian's flags and runs cpack on it. CPack packs the same install rules as
# `cmake --install` (cmake/Install.cmake), so the package and an installed prefix cannot drift
# apart, and it needs no debhelper (not installed here); dpkg-shlibdeps computes the
# dependencies, and objcopy splits the debug symbols into a .debug file beside the .deb.
# Included from the top CMakeLists.txt after cmake/Install.cmake.

set(ZE_DEB_MAINTAINER "Zephrin Evaluation developers <maintainers@zephrin.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zephrin-eval)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "evaluation program for QV24xx and QV77xx SPI sensor chips")
# Lines of at most 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "Reads the QV2410 and QV2450 dual-axis accelerometers and the QV7720, QV7730
and QV7790 yaw-rate gyroscopes on their evaluation boards, over a PC parallel
port (ppdev) or a USB SPI adapter card (libusb). It plots the samples live with
their statistics and amplitude spectrum, writes tab-separated data logs, runs
the chips' self-test and prints the plots. A batch mode measures without a
display, and a simulated bench answers like the real boards.")
# zephrin-eval_VERSION_amd64.deb, the name Debian's tools expect.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZE_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The debug symbols go apart, into zephrin-eval_VERSION_amd64.debug beside the package (the
# staging script splits them; CPack's own -dbgsym package writes a broken md5sums). cpack must
# not strip first.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Splits the debug symbols off and compresses the man page and the changelog in the staging
# tree, as Debian wants them.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebStage.cmake)
include(CPack)
