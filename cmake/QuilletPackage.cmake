# A Debian package of what `cmake --install` puts in place: `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME quilletspc)
set(CPACK_PACKAGE_VENDOR "Tavrin")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillet SPC developers <quilletspc@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The SPC file-format plug-in of a spectrometer host, its host SDK (headers, the model library\n"
    "libkytcommon, a CMake package and a pkg-config file) and spctool, which writes, inspects and plots\n"
    "SPC files.")
# The run-time dependencies are those of the binaries, found by dpkg-shlibdeps (dpkg-dev); the package's
# own libkytcommon is found beside them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
