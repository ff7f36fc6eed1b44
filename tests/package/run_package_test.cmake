# Builds the Debian package, unpacks it into a fresh root and runs its spctool from there: the module is
# found beside spctool, libkytcommon by spctool's run path, nothing from the build tree.
cmake_minimum_required(VERSION 3.25)
foreach(var BUILD_DIR WORK_DIR EXAMPLE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/root")
execute_process(COMMAND cpack -G DEB -B "${WORK_DIR}/out" WORKING_DIRECTORY "${BUILD_DIR}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${out}")
endif()
file(GLOB packages "${WORK_DIR}/out/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages: ${packages}")
endif()
execute_process(COMMAND dpkg-deb -x "${packages}" "${WORK_DIR}/root" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND dpkg-deb -f "${packages}" Depends OUTPUT_VARIABLE depends COMMAND_ERROR_IS_FATAL ANY)
# Debian's run-time libraries, by their package names.
foreach(dependency libc6 libstdc\\+\\+6 libcairo2 libxml2 libfmt9)
  if(NOT depends MATCHES "(^|, )${dependency}")
    message(FATAL_ERROR "the package does not depend on ${dependency}: ${depends}")
  endif()
endforeach()

set(usr "${WORK_DIR}/root/usr")
file(GLOB_RECURSE installed RELATIVE "${usr}" "${usr}/*")
foreach(expected "bin/spctool" "lib/tavrin/libquilletspc.so" "lib/libkytcommon.so.1" "lib/libkytcommon.so"
                 "include/tavrin/spectrum.h" "lib/cmake/QuilletSpc/QuilletSpcConfig.cmake"
                 "lib/pkgconfig/quilletspc.pc")
  if(NOT expected IN_LIST installed)
    message(FATAL_ERROR "the package lacks ${expected}:\n${installed}")
  endif()
endforeach()
execute_process(COMMAND readelf -d "${usr}/lib/libkytcommon.so.1" OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
if(NOT dynamic MATCHES "Library soname: \\[libkytcommon.so.1\\]")
  message(FATAL_ERROR "libkytcommon has no versioned SONAME:\n${dynamic}")
endif()

# Run as installed: no path into the build tree may help.
set(spctool "${usr}/bin/spctool")
execute_process(COMMAND "${spctool}" plugins RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT out MATCHES "Category: \"Quillet\"" OR NOT out MATCHES "${usr}/lib/tavrin/libquilletspc.so")
  message(FATAL_ERROR "the installed spctool plugins: ${result}\n${out}\n${err}")
endif()
execute_process(COMMAND "${spctool}" write "${EXAMPLE}" "${WORK_DIR}/example.spc" COMMAND_ERROR_IS_FATAL ANY
                OUTPUT_QUIET)
execute_process(COMMAND "${spctool}" plot "${WORK_DIR}/example.spc" -o "${WORK_DIR}/example.png"
                COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
file(READ "${WORK_DIR}/example.png" signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "the installed spctool plot wrote no PNG: ${signature}")
endif()
