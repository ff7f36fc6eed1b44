# spctool save and save-channel as a user runs them: every save parameter as an option, modes by name or
# number, the parameters stored and read back as XML, and refusals that name the option and its values.
# Variables: SPCTOOL (the binary), EXAMPLES (the shipped examples), WORK_DIR (an empty folder).
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/spctool_test_helpers.cmake")

set(spectrum "${EXAMPLES}/spectrum.json")
set(channel "${EXAMPLES}/channel")

# Variables fill the folder and name formats in the order given; each path written is printed.
spctool(0 save --folder "${WORK_DIR}/%s" --name "%s_%b_%d" --var lab=lab1 --var tray:byte=3 --var run:int=7
        --file-name-mode Name "${spectrum}")
expect_match("${OUT}" "^${WORK_DIR}/lab1/lab1_03_7.spc\n$")

# Without --folder the file goes to the current folder.
execute_process(COMMAND "${SPCTOOL}" save --name here "${spectrum}" WORKING_DIRECTORY "${WORK_DIR}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out)
if(NOT result EQUAL 0 OR NOT out STREQUAL "here.spc\n" OR NOT EXISTS "${WORK_DIR}/here.spc")
  message(FATAL_ERROR "save without --folder: ${result} ${out}")
endif()

# Running index by name in any case, or by number; folder mode by name.
spctool(0 save --folder "${WORK_DIR}/indexed" --name S --file-name-mode INCREMENT "${spectrum}" "${spectrum}")
expect_match("${OUT}" "^${WORK_DIR}/indexed/S_000000.spc\n${WORK_DIR}/indexed/S_000001.spc\n$")
spctool(0 save --folder "${WORK_DIR}/indexed" --name S --file-name-mode 1 "${spectrum}")
expect_match("${OUT}" "S_000002.spc\n$")
spctool(0 save --folder "${WORK_DIR}/dated" --name S --folder-mode day --file-name-mode timestamp-milliseconds
        "${spectrum}")
expect_match("${OUT}" "/dated/[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]/[0-9_-]+_S.spc\n$")

# Appending with a small size limit fills one file, then moves to the next running index.
set(inputs)
foreach(i RANGE 1 300)
  list(APPEND inputs "${spectrum}")
endforeach()
spctool(0 save --folder "${WORK_DIR}/grown" --name S --append --safe --max-size 5000 --format 2 --custom demo
        ${inputs})
expect_match("${OUT}" "^${WORK_DIR}/grown/S.spc\n")
expect_match("${OUT}" "\n${WORK_DIR}/grown/S_000000.spc\n$")
spctool(0 info "${WORK_DIR}/grown/S_000000.spc")
expect_match("${OUT}" "fnsub     [0-9]+\n")

# The parameters stored as XML save alike, and options given override them.
spctool(0 save --folder "${WORK_DIR}/xml" --name P --file-name-mode increment --max-size 123456
        --write-parameters "${WORK_DIR}/parameters.xml" "${spectrum}")
file(READ "${WORK_DIR}/parameters.xml" xml)
expect_match("${xml}" "123456")
spctool(0 save --parameters "${WORK_DIR}/parameters.xml" "${spectrum}")
expect_match("${OUT}" "^${WORK_DIR}/xml/P_000001.spc\n$")
spctool(0 save --parameters "${WORK_DIR}/parameters.xml" --name Q "${spectrum}")
expect_match("${OUT}" "^${WORK_DIR}/xml/Q_000000.spc\n$")
# A parameters file that is no such file is refused with its name and, where it is malformed, the line
# and column, as a user finds them in an editor; nothing is saved.
file(WRITE "${WORK_DIR}/mismatch.xml" "<?xml version=\"1.0\"?>\n<SaveSpectrumParameters>\n  <Append>\n</SaveSpectrumParameters>\n")
file(WRITE "${WORK_DIR}/cut.xml" "<SaveSpectrumParameters type=\"SaveSpectrumParametersSpc\">\n  <Append>true</Append>\n")
file(WRITE "${WORK_DIR}/empty.xml" "")
file(WRITE "${WORK_DIR}/other.xml" "<Settings><Append>true</Append></Settings>\n")
file(WRITE "${WORK_DIR}/untyped.xml" "<SaveSpectrumParameters type=\"Nothing\"/>\n")
foreach(case
    "mismatch.xml:4:26: not well-formed XML: Opening and ending tag mismatch: Append line 3 and SaveSpectrumParameters"
    "cut.xml:2:24: not well-formed XML: the document ends inside its root element"
    "empty.xml:1:1: not well-formed XML: the document is empty"
    "other.xml: holds no save parameters of the SPC module"
    "untyped.xml: holds no save parameters of the SPC module")
  string(REGEX MATCH "^[^:]+" name "${case}")
  spctool(1 save --folder "${WORK_DIR}/refused" --parameters "${WORK_DIR}/${name}" "${spectrum}")
  string(FIND "${ERR}" "spctool: ${WORK_DIR}/${case}" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "--parameters ${name}: expected 'spctool: ${WORK_DIR}/${case}', got\n${ERR}")
  endif()
endforeach()
if(EXISTS "${WORK_DIR}/refused")
  message(FATAL_ERROR "a refused parameters file still saved")
endif()

# A channel one file per role, with the sample as reflectance, then as one file of four sub-files.
spctool(0 save-channel --sample "${channel}/sample.json" --reference "${channel}/white-reference.json"
        --dark "${channel}/dark.json" --y Reflectance --dark-correct-sample --folder "${WORK_DIR}/channel"
        --name flour)
expect_match("${OUT}" "^${WORK_DIR}/channel/Sample_flour.spc\n$")
foreach(role Reference Dark)
  if(NOT EXISTS "${WORK_DIR}/channel/${role}_flour.spc")
    message(FATAL_ERROR "no ${role} file")
  endif()
endforeach()
spctool(0 save-channel --sample "${channel}/sample.json" --reference "${channel}/white-reference.json"
        --dark "${channel}/dark.json" --dark-reference "${channel}/dark.json" --one-file --y 0
        --x-unit wavenumber --dark-correct-sample --dark-correct-reference --folder "${WORK_DIR}/channel"
        --name all)
expect_match("${OUT}" "^${WORK_DIR}/channel/all.spc\n$")
spctool(0 info "${WORK_DIR}/channel/all.spc")
expect_match("${OUT}" "fnsub     4\n")
# The sub-files of one file share their Y unit: a sample in another unit than its reference is refused
# before anything is written, with the units named.
spctool(1 -v save-channel --sample "${channel}/sample.json" --reference "${channel}/white-reference.json"
        --dark "${channel}/dark.json" --one-file --y reflectance --folder "${WORK_DIR}/channel" --name mixed)
expect_match("${ERR}" "the sample is in reflectance, the reference in counts")
if(EXISTS "${WORK_DIR}/channel/mixed.spc")
  message(FATAL_ERROR "a refused channel left mixed.spc behind")
endif()

# Bad values name the option and what it allows, with the exit code of the command line's other refusals
# of a usage error (2); bad parameters are refused before a folder is made.
spctool(2 save --folder "${WORK_DIR}/bad" --folder-mode fortnight "${spectrum}")
expect_match("${ERR}" "--folder-mode: 'fortnight' is not one of fixed, hour-minute, day-hour, day, week, month, year, minute-second")
spctool(2 save --folder "${WORK_DIR}/bad" --file-name-mode 9 "${spectrum}")
expect_match("${ERR}" "--file-name-mode: '9' is not one of name, increment, timestamp, timestamp-milliseconds, spectrum-timestamp \\(or 0 to 4\\)")
spctool(2 save --folder "${WORK_DIR}/bad" --var run:int=x "${spectrum}")
expect_match("${ERR}" "--var: 'run:int=x' is not a number of its type; allowed: NAME=TEXT")
spctool(2 save-channel --sample "${channel}/sample.json" --reference "${channel}/white-reference.json"
        --dark "${channel}/dark.json" --y optical-density --folder "${WORK_DIR}/bad")
expect_match("${ERR}" "^spctool: --y: \"optical-density\" is no Y unit; the names are: counts, cps \\(countspersecond\\), transmittance")
spctool(1 -v save --folder "${WORK_DIR}/bad" --append --file-name-mode increment "${spectrum}")
expect_match("${ERR}" "!spcParams->Append \\|\\| fileNameMode != FileNameModeIncrement")
if(EXISTS "${WORK_DIR}/bad")
  message(FATAL_ERROR "a refused save made its folder")
endif()
spctool(0 save --help)
expect_match("${OUT}" "timestamp-milliseconds")
expect_match("${OUT}" "minute-second")
