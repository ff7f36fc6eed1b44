# The host SDK: headers, the model library, the plug-in module, spctool, a CMake package and a
# pkg-config file.
include(CMakePackageConfigHelpers)

set(QUILLET_INCLUDE_DEST ${CMAKE_INSTALL_INCLUDEDIR}/tavrin)
set(QUILLET_MODULE_DEST ${CMAKE_INSTALL_LIBDIR}/tavrin)

include(cmake/QuilletSdkHeaders.cmake)
quillet_stage_sdk_headers(${CMAKE_CURRENT_BINARY_DIR}/sdk-include)
install(DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/sdk-include/tavrin/ DESTINATION ${QUILLET_INCLUDE_DEST})

install(TARGETS kytcommon EXPORT QuilletSpcTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# Run paths are written at link time and set once more on the installed copy. CMake's own rewrite at
# install pads the build tree's run path with an empty entry, which the loader reads as the current
# folder: a library left there would be loaded in place of a system one.
function(quillet_install_with_run_path target kind destination installed_run_path)
  get_target_property(target_dir ${target} BINARY_DIR)
  get_target_property(library_dir kytcommon BINARY_DIR)
  file(RELATIVE_PATH build_run_path "${target_dir}" "${library_dir}")
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN/${build_run_path}")
  install(TARGETS ${target} ${kind} DESTINATION ${destination})
  install(CODE "file(RPATH_SET FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\"
                                NEW_RPATH \"${installed_run_path}\")")
endfunction()

# Installed in lib/tavrin beside lib, so that the module loads on its own, from any host.
quillet_install_with_run_path(quilletspc LIBRARY ${QUILLET_MODULE_DEST} "$ORIGIN/..")
if(TARGET spctool)
  file(RELATIVE_PATH lib_from_bin "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
  quillet_install_with_run_path(spctool RUNTIME ${CMAKE_INSTALL_BINDIR} "$ORIGIN/${lib_from_bin}")
endif()

install(EXPORT QuilletSpcTargets NAMESPACE QuilletSpc:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QuilletSpc)
configure_package_config_file(cmake/QuilletSpcConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/QuilletSpcConfig.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QuilletSpc
                              PATH_VARS QUILLET_MODULE_DEST)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/QuilletSpcConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/QuilletSpcConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/QuilletSpcConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QuilletSpc)

# The pkg-config file names the prefix by the way up from its own folder, as many steps as the library
# folder has (two for lib, three for Debian's lib/x86_64-linux-gnu), so that a moved prefix still works.
string(REGEX REPLACE "[^/]+" ".." QUILLET_PREFIX_FROM_PKGCONFIG "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
configure_file(cmake/quilletspc.pc.in ${CMAKE_CURRENT_BINARY_DIR}/quilletspc.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quilletspc.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
