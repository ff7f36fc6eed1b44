# The host SDK: headers, the model library, the plug-in module, spctool, a CMake package and a
# pkg-config file.
include(CMakePackageConfigHelpers)

set(QUILLET_INCLUDE_DEST ${CMAKE_INSTALL_INCLUDEDIR}/tavrin)
set(QUILLET_MODULE_DEST ${CMAKE_INSTALL_LIBDIR}/tavrin)

include(cmake/QuilletSdkHeaders.cmake)
quillet_stage_sdk_headers(${CMAKE_CURRENT_BINARY_DIR}/sdk-include)
install(DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/sdk-include/tavrin/ DESTINATION ${QUILLET_INCLUDE_DEST})

install(TARGETS kytcommon EXPORT QuilletSpcTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS quilletspc LIBRARY DESTINATION ${QUILLET_MODULE_DEST})
if(TARGET spctool)
  install(TARGETS spctool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT QuilletSpcTargets NAMESPACE QuilletSpc:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QuilletSpc)
configure_package_config_file(cmake/QuilletSpcConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/QuilletSpcConfig.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QuilletSpc
                              PATH_VARS QUILLET_MODULE_DEST)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/QuilletSpcConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/QuilletSpcConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/QuilletSpcConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QuilletSpc)

configure_file(cmake/quilletspc.pc.in ${CMAKE_CURRENT_BINARY_DIR}/quilletspc.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quilletspc.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
