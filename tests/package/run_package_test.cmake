# Unpacks the Debian packages that scripts/build-packages.sh built into one fresh root and uses them from
# there: spctool, the Python module and a host built against the -dev package, nothing from a build tree.
#   cmake -DPACKAGES=build/packages -DWORK_DIR=DIR -DSOURCE_DIR=. -P tests/package/run_package_test.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var PACKAGES WORK_DIR SOURCE_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
  get_filename_component(${var} "${${var}}" ABSOLUTE)
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
set(root "${WORK_DIR}/root")
file(MAKE_DIRECTORY "${root}")

execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE triplet
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(libdir "usr/lib/${triplet}")

# Each package once, unpacked; the debug symbols stay out.
foreach(package libkytcommon1 libkytcommon-dev spctool python3-quilletspc)
  file(GLOB deb "${PACKAGES}/${package}_*.deb")
  list(LENGTH deb count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${PACKAGES} holds ${count} packages ${package}: ${deb}")
  endif()
  set(deb_${package} "${deb}")
  execute_process(COMMAND dpkg-deb -x "${deb}" "${root}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dpkg-deb -f "${deb}" Depends OUTPUT_VARIABLE depends_${package}
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Dependencies by Debian's package names, as dpkg-shlibdeps and dh_python3 find them.
execute_process(COMMAND dpkg-deb -f "${deb_libkytcommon1}" Version OUTPUT_VARIABLE version
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(expected_libkytcommon1 libc6 "libstdc\\+\\+6" libxml2 libfmt9)
set(expected_libkytcommon-dev "libkytcommon1 \\(= ${version}\\)")
set(expected_spctool libkytcommon1 libcairo2 libc6 "libstdc\\+\\+6")
set(expected_python3-quilletspc "python3 \\(>= 3" python3-numpy libkytcommon1)
foreach(package libkytcommon1 libkytcommon-dev spctool python3-quilletspc)
  foreach(dependency IN LISTS expected_${package})
    if(NOT depends_${package} MATCHES "(^|, )${dependency}")
      message(FATAL_ERROR "${package} does not depend on ${dependency}: ${depends_${package}}")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE installed RELATIVE "${root}" "${root}/*")
foreach(expected "usr/bin/spctool" "${libdir}/libkytcommon.so.1" "${libdir}/tavrin/libquilletspc.so"
                 "${libdir}/libkytcommon.so" "usr/include/tavrin/spectrum.h"
                 "${libdir}/cmake/QuilletSpc/QuilletSpcConfig.cmake" "${libdir}/pkgconfig/quilletspc.pc"
                 "usr/lib/python3/dist-packages/quilletspc/__init__.py" "usr/share/man/man1/spctool.1.gz"
                 "usr/share/doc/libkytcommon1/copyright" "usr/share/doc/libkytcommon-dev/copyright"
                 "usr/share/doc/spctool/copyright" "usr/share/doc/python3-quilletspc/copyright"
                 "usr/share/doc/spctool/changelog.Debian.gz")
  if(NOT expected IN_LIST installed)
    message(FATAL_ERROR "the packages lack ${expected}:\n${installed}")
  endif()
endforeach()
execute_process(COMMAND readelf -d "${root}/${libdir}/libkytcommon.so.1" OUTPUT_VARIABLE dynamic
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT dynamic MATCHES "Library soname: \\[libkytcommon.so.1\\]")
  message(FATAL_ERROR "libkytcommon has no versioned SONAME:\n${dynamic}")
endif()

# Stripped: the debug information is in the -dbgsym packages.
file(GLOB extension "${root}/usr/lib/python3/dist-packages/quilletspc/_quilletspc*.so")
foreach(binary "${root}/usr/bin/spctool" "${root}/${libdir}/libkytcommon.so.1"
               "${root}/${libdir}/tavrin/libquilletspc.so" ${extension})
  execute_process(COMMAND readelf -S -W "${binary}" OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
  if(sections MATCHES "\\.debug_info" OR NOT sections MATCHES "\\.text")
    message(FATAL_ERROR "${binary} is not a stripped binary:\n${sections}")
  endif()
endforeach()

# spctool as unpacked: the module beside it, libkytcommon by its run path.
set(spctool "${root}/usr/bin/spctool")
set(module "${root}/${libdir}/tavrin/libquilletspc.so")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH "${spctool}" plugins
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${out}" "${module}" at)
if(NOT result EQUAL 0 OR NOT out MATCHES "Category: \"Quillet\"" OR at EQUAL -1)
  message(FATAL_ERROR "the unpacked spctool plugins did not load ${module}: ${result}\n${out}\n${err}")
endif()
set(example "${SOURCE_DIR}/examples/spectrum.json")
execute_process(COMMAND "${spctool}" write "${example}" "${WORK_DIR}/example.spc" COMMAND_ERROR_IS_FATAL ANY
                OUTPUT_QUIET)
execute_process(COMMAND "${spctool}" plot "${WORK_DIR}/example.spc" -o "${WORK_DIR}/example.png"
                COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
file(READ "${WORK_DIR}/example.png" signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "the unpacked spctool plot wrote no PNG: ${signature}")
endif()

# The system's interpreter imports the unpacked module, reads the file spctool wrote and saves through the
# unpacked plug-in module.
set(python [=[
import json, os, sys
import quilletspc
root, example, written, folder, module = sys.argv[1:]
assert quilletspc.__file__.startswith(root), quilletspc.__file__
expected = json.load(open(example))
f = quilletspc.read(written)
assert len(f) == 1, len(f)
for name in "x", "y":
    got, want = getattr(f[0], name), expected[name]
    assert len(got) == len(want) and all(abs(g - w) <= 1e-6 * abs(w) for g, w in zip(got, want)), name
saved = quilletspc.save(f[0], folder=folder, name="saved")
assert os.path.dirname(saved) == folder, saved
assert list(quilletspc.read(saved)[0].y) == list(f[0].y)
maps = {line.split()[-1] for line in open("/proc/self/maps") if "/lib" in line}
loaded = {path for path in maps if path.endswith("libquilletspc.so")}
assert loaded == {os.path.realpath(os.path.join(root, module))}, loaded
# libkytcommon by the extension's run path, from the root as well.
loaded = {path for path in maps if "libkytcommon.so" in path}
assert len(loaded) == 1 and loaded.pop().startswith(os.path.realpath(root)), maps
]=])
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
                        "PYTHONPATH=${root}/usr/lib/python3/dist-packages"
                        /usr/bin/python3 -c "${python}" "${root}" "${example}" "${WORK_DIR}/example.spc"
                        "${WORK_DIR}/saved" "${libdir}/tavrin/libquilletspc.so"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the unpacked Python module: ${result}\n${out}")
endif()

# The outside host, built against the unpacked -dev package with find_package, loads the unpacked module.
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/host" -B "${WORK_DIR}/host" -G Ninja
                        "-DCMAKE_PREFIX_PATH=${root}/usr"
                COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK_DIR}/host" COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
execute_process(COMMAND "${WORK_DIR}/host/host" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${WORK_DIR}/host/bareloader" "${module}" COMMAND_ERROR_IS_FATAL ANY)
# The pkg-config file, moved with the root, names the unpacked module.
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${root}/${libdir}/pkgconfig"
                        pkg-config --variable=module quilletspc
                OUTPUT_VARIABLE pc_module OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(REAL_PATH "${pc_module}" pc_module)
file(REAL_PATH "${module}" module)
if(NOT pc_module STREQUAL module)
  message(FATAL_ERROR "pkg-config names the module ${pc_module}, not ${module}")
endif()
