# spctool append as a user runs it: CSV input, refusals that leave the file as it was, and what --safe
# changes when one of several inputs is refused.
# Variables: SPCTOOL (the binary), EXAMPLE (the shipped example spectrum), WORK_DIR (an empty folder).
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/spctool_test_helpers.cmake")

function(expect_same_file a b)
  file(SHA256 "${a}" hashA)
  file(SHA256 "${b}" hashB)
  if(NOT hashA STREQUAL hashB)
    message(FATAL_ERROR "${a} changed")
  endif()
endfunction()

set(target "${WORK_DIR}/grown.spc")
spctool(0 write --format 0 --timestamp 2024-03-05_14-07-00-000 "${EXAMPLE}" "${target}")

# Two columns in the units of the file go in as a further sub-file, and the target is printed.
spctool(0 load --csv "${target}")
file(WRITE "${WORK_DIR}/same.csv" "${OUT}")
spctool(0 append --format 0 --x-unit Nanometers --y-unit Counts "${WORK_DIR}/same.csv" "${target}")
expect_match("${OUT}" "grown.spc\n$")
spctool(0 info "${target}")
expect_match("${OUT}" "fnsub     2\n")
expect_match("${OUT}" "ftflgs    0x14 ")

# A spectrum in other units is refused naming both units, and the file stays as it was.
file(COPY_FILE "${target}" "${WORK_DIR}/before.spc")
spctool(1 append --format 0 --x-unit Nanometers --y-unit Absorbance "${WORK_DIR}/same.csv" "${target}")
expect_match("${ERR}" "^spctool: [^\n]*same.csv: its Y unit \\(Absorbance\\) is not that of [^\n]*grown.spc \\(Counts\\); ")
expect_same_file("${target}" "${WORK_DIR}/before.spc")

# The second of two inputs is refused: with --safe nothing is appended and no temporary file stays;
# without it the first one is.
# The second lies on another X range than the file's, which only the module's own check sees.
set(shifted "")
foreach(i RANGE 80)
  math(EXPR x "1850 + 10 * ${i}")
  string(APPEND shifted "${x},1\n")
endforeach()
file(WRITE "${WORK_DIR}/shifted.csv" "${shifted}")
spctool(1 -v append --format 0 --safe --x-unit Nanometers "${WORK_DIR}/same.csv" "${WORK_DIR}/shifted.csv" "${target}")
expect_match("${ERR}" "mainHeader.ffirst")
expect_same_file("${target}" "${WORK_DIR}/before.spc")
file(GLOB leftovers "${WORK_DIR}/TMP*")
if(leftovers)
  message(FATAL_ERROR "temporary files left behind: ${leftovers}")
endif()
spctool(1 append --format 0 --x-unit Nanometers "${WORK_DIR}/same.csv" "${WORK_DIR}/shifted.csv" "${target}")
spctool(0 info "${target}")
expect_match("${OUT}" "fnsub     3\n")
# Another number of points than the file's shared X is refused before the file is touched.
file(COPY_FILE "${target}" "${WORK_DIR}/before.spc")
file(WRITE "${WORK_DIR}/short.csv" "850,1\n860,2\n")
spctool(1 append --format 0 --x-unit Nanometers "${WORK_DIR}/same.csv" "${WORK_DIR}/short.csv" "${target}")
expect_match("${ERR}" "^spctool: [^\n]*short.csv: holds 2 points, but the sub-files of [^\n]*grown.spc share one X axis of 81 points")
expect_same_file("${target}" "${WORK_DIR}/before.spc")

# A missing target or input is named as such; the input is refused before the target is touched.
spctool(1 append "${EXAMPLE}" "${WORK_DIR}/missing.spc")
expect_match("${ERR}" "^spctool: [^\n]*/missing.spc: no such file\n$")
file(COPY_FILE "${target}" "${WORK_DIR}/before.spc")
spctool(1 append --format 0 "${WORK_DIR}/missing.json" "${target}")
expect_match("${ERR}" "^spctool: [^\n]*/missing.json: no such file\n$")
expect_same_file("${target}" "${WORK_DIR}/before.spc")
