cmake_minimum_required(VERSION 3.25)
# Installs the project into a fresh prefix and checks one side of what a host gets (CASE): the installed
# headers against headers.txt, each header compiled alone with only PREFIX/include on the path, or the
# dynamic symbols of libkytcommon against symbols.txt.
foreach(var BUILD_DIR WORK_DIR CASE CXX HEADERS SYMBOLS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}" COMMAND_ERROR_IS_FATAL ANY
                OUTPUT_QUIET)

# The lines of an allow-list, without comments and blank lines.
function(read_list file out)
  file(STRINGS "${file}" lines)
  list(FILTER lines EXCLUDE REGEX "^(#.*)?$")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${prefix}/include" "${prefix}/include/*")

if(CASE STREQUAL "headers")
  read_list("${HEADERS}" allowed)
  set(unexpected ${installed})
  list(REMOVE_ITEM unexpected ${allowed})
  set(missing ${allowed})
  list(REMOVE_ITEM missing ${installed})
  if(unexpected OR missing)
    message(FATAL_ERROR "installed headers outside the allow-list: ${unexpected}\nallowed headers not installed: ${missing}")
  endif()

elseif(CASE STREQUAL "standalone")
  # A public header that includes a private one, or names its folder-relative neighbour, fails here.
  foreach(header IN LISTS installed)
    string(MAKE_C_IDENTIFIER "${header}" name)
    file(WRITE "${WORK_DIR}/${name}.cpp" "#include <${header}>\n")
    execute_process(COMMAND "${CXX}" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I "${prefix}/include"
                            "${WORK_DIR}/${name}.cpp"
                    RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
      message(SEND_ERROR "${header} does not compile on its own:\n${errors}")
    endif()
  endforeach()

elseif(CASE STREQUAL "symbols")
  read_list("${SYMBOLS}" allowed)
  file(GLOB library "${prefix}/lib/libkytcommon.so.*.*.*")
  execute_process(COMMAND nm -D -C --defined-only "${library}" OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[^\n]+" symbols "${symbols}")
  list(FILTER symbols EXCLUDE REGEX "^[0-9a-f]+ A ")
  foreach(line IN LISTS symbols)
    string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" symbol "${line}")
    string(REGEX REPLACE "@@?[A-Z_0-9.]+$" "" symbol "${symbol}")
    string(REGEX REPLACE "^(typeinfo name for |typeinfo for |vtable for |VTT for |guard variable for |non-virtual thunk to |virtual thunk to )"
                         "" name "${symbol}")
    # The internals named here stay hidden whatever the allow-list says.
    if(name MATCHES "RollbackJournal|FileLock|TemporaryFile|IniDocument|FileReplace|ReplaceFileContent")
      message(SEND_ERROR "libkytcommon exports an internal: ${symbol}")
    endif()
    set(allowed_symbol FALSE)
    foreach(entry IN LISTS allowed)
      string(LENGTH "${entry}" length)
      string(SUBSTRING "${name}" 0 ${length} head)
      if(head STREQUAL entry)
        string(SUBSTRING "${name}" ${length} 2 next)
        if(entry MATCHES "::$" OR next STREQUAL "" OR next MATCHES "^(::|\\(|\\[|\\*)")
          set(allowed_symbol TRUE)
          break()
        endif()
      endif()
    endforeach()
    if(NOT allowed_symbol)
      message(SEND_ERROR "libkytcommon exports a symbol outside the allow-list: ${symbol}")
    endif()
  endforeach()

else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()
