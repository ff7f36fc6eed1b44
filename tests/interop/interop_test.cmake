# Writes files in every format and unit with spctool and lets the independent reader spc-parser parse
# them; its values, units and date must agree with what spctool loads back.
# Variables: SPCTOOL, NODE, EXAMPLE, SCRIPT_DIR (this folder, with node_modules), WORK_DIR.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${SCRIPT_DIR}/node_modules/spc-parser")
  message(FATAL_ERROR "spc-parser is not installed: run scripts/install-dependencies.sh (npm ci in tests/interop)")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(READ "${EXAMPLE}" example)

# format, x unit, y unit, time of saving, the date the reader must give
set(cases
  "0|Nanometers|Counts|2024-03-05_14-07-00-000|2024-03-05T14:07:00.000Z"
  "1|Nanometers|Counts|2024-03-05_14-07-00-000|2024-03-05T14:07:00.000Z"
  "2|Nanometers|Counts|2024-03-05_14-07-00-000|2024-03-05T14:07:00.000Z"
  "0|Pixel|CountsPerSecond|1999-12-31_23-59-59-999|1999-12-31T23:59:00.000Z"
  "2|Meters|Transmittance|2031-01-01_00-00-00-000|2031-01-01T00:00:00.000Z"
  "1|Wavenumber|Reflectance|2024-02-29_12-30-15-500|2024-02-29T12:30:00.000Z"
  "0|Ramanshift|Absorbance|2024-07-14_08-05-00-000|2024-07-14T08:05:00.000Z"
  "2|Nanometers|KubelkaMunk|2024-03-05_14-07-00-000|2024-03-05T14:07:00.000Z"
  "1|Nanometers|Percent|2024-03-05_14-07-00-000|2024-03-05T14:07:00.000Z")

set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 format)
  list(GET fields 1 xUnit)
  list(GET fields 2 yUnit)
  list(GET fields 3 stamp)
  list(GET fields 4 date)
  math(EXPR index "${index} + 1")
  set(input "${WORK_DIR}/input${index}.json")
  set(spc "${WORK_DIR}/case${index}.spc")
  set(ours "${WORK_DIR}/ours${index}.json")
  string(JSON spectrum SET "${example}" xUnit "\"${xUnit}\"")
  string(JSON spectrum SET "${spectrum}" yUnit "\"${yUnit}\"")
  file(WRITE "${input}" "${spectrum}")
  execute_process(COMMAND "${SPCTOOL}" write --format ${format} --timestamp ${stamp} "${input}" "${spc}"
                  RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "spctool write failed: ${err}")
  endif()
  execute_process(COMMAND "${SPCTOOL}" load "${spc}" OUTPUT_FILE "${ours}" RESULT_VARIABLE result ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "spctool load failed: ${err}")
  endif()
  execute_process(COMMAND "${NODE}" "${SCRIPT_DIR}/compare.js" "${spc}" "${ours}" "${date}"
                  WORKING_DIRECTORY "${SCRIPT_DIR}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "format ${format}, ${xUnit}, ${yUnit}: spc-parser disagrees\n${out}${err}")
  endif()
  message(STATUS "format ${format}: ${out}")
endforeach()
