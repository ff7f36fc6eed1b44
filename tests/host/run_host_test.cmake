# Installs the project into a fresh prefix, builds the outside host against it and runs it.
foreach(var BUILD_DIR SOURCE_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}" COMMAND_ERROR_IS_FATAL ANY
                OUTPUT_QUIET)
# A sanitized module needs a host built with the same sanitizers.
set(flags "")
if(SANITIZE)
  string(REPLACE ";" "," SANITIZE "${SANITIZE}")
  set(flags "-fsanitize=${SANITIZE}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}/build" -G Ninja
                        "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_FLAGS=${flags}" "-DCMAKE_C_FLAGS=${flags}"
                COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK_DIR}/build" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${WORK_DIR}/build/host" COMMAND_ERROR_IS_FATAL ANY)
set(module "${prefix}/lib/tavrin/libquilletspc.so")
execute_process(COMMAND "${WORK_DIR}/build/bareloader" "${module}" COMMAND_ERROR_IS_FATAL ANY)

# What the libraries show a host: the module its entry and its SDK version, the SDK library only what lives in namespace
# Tavrin, each with the library's symbol version; nothing of {fmt}, Boost or GSL.
execute_process(COMMAND nm -D --defined-only "${module}" OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]+" symbols "${symbols}")
list(FILTER symbols EXCLUDE REGEX " A ")
list(TRANSFORM symbols REPLACE "^[0-9a-f]+ " "")
list(SORT symbols)
if(NOT symbols STREQUAL "T RegisterTavrinPlugIns;T TavrinPlugInSdkVersion")
  message(FATAL_ERROR "the module exports more or other than RegisterTavrinPlugIns and TavrinPlugInSdkVersion: ${symbols}")
endif()
execute_process(COMMAND nm -D -C --defined-only --with-symbol-versions "${prefix}/lib/libkytcommon.so.1"
                OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]+" symbols "${symbols}")
list(FILTER symbols EXCLUDE REGEX "^[0-9a-f]+ A QUILLETSPC_1.0$")
list(LENGTH symbols count)
if(count LESS 100)
  message(FATAL_ERROR "libkytcommon exports too little: ${symbols}")
endif()
set(ours "^[0-9a-f]+ [A-Za-z] ((typeinfo|typeinfo name|vtable|VTT|guard variable) for |(non-)?virtual thunk to |void |bool )?Tavrin::.*@@QUILLETSPC_1.0$")
foreach(symbol IN LISTS symbols)
  if(NOT symbol MATCHES "${ours}")
    message(FATAL_ERROR "libkytcommon exports a symbol that is not its own: ${symbol}")
  endif()
endforeach()
# The pkg-config file serves a host that does not use CMake.
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${prefix}/lib/pkgconfig"
                        pkg-config --variable=module quilletspc
                OUTPUT_VARIABLE module OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT EXISTS "${module}")
  message(FATAL_ERROR "pkg-config names the module ${module}, which is not there")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${prefix}/lib/pkgconfig"
                        pkg-config --modversion quilletspc
                OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${prefix}/lib/pkgconfig"
                        pkg-config --cflags --libs quilletspc
                OUTPUT_VARIABLE pcflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(pcflags UNIX_COMMAND "${pcflags}")
# The run path as docs/HOST.md gives it.
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${prefix}/lib/pkgconfig"
                        pkg-config --variable=libdir quilletspc
                OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# A plain g++ host: the compiler's own default language standard, the flags that pkg-config gives.
execute_process(COMMAND c++ ${flags} "${SOURCE_DIR}/host.cpp" ${pcflags} -ldl "-Wl,-rpath,${libdir}"
                        "-DQUILLET_MODULE=\"${module}\"" "-DQUILLET_SDK_VERSION=\"${version}\""
                        -o "${WORK_DIR}/host-pkgconfig"
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${WORK_DIR}/host-pkgconfig" COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
