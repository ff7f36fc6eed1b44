# spctool write, load and info as a user runs them, one case per ctest entry.
# Variables: SPCTOOL (the binary), EXAMPLE (the shipped example spectrum), FOREIGN (foreign SPC files),
# WORK_DIR (an empty folder of this case), CASE.
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/spctool_test_helpers.cmake")

set(stamp 2024-03-05_14-07-00-000)
file(READ "${EXAMPLE}" example)

if(CASE STREQUAL "roundtrip")
  # Every format reads back the spectrum that was written, as the same JSON.
  foreach(format 0 1 2)
    spctool(0 write --format ${format} --timestamp ${stamp} "${EXAMPLE}" "${WORK_DIR}/f${format}.spc")
    spctool(0 load "${WORK_DIR}/f${format}")
    string(JSON same EQUAL "${OUT}" "${example}")
    if(NOT same)
      message(FATAL_ERROR "format ${format} read back another spectrum:\n${OUT}")
    endif()
  endforeach()
  # What load prints writes back, null (NaN) in every number that may hold it included.
  file(WRITE "${WORK_DIR}/nulls.json" [=[{"x": [null, 2], "y": [1, null], "sensorTemperature": null,
    "description": {"wavelengthMin": null, "wavelengthMax": null, "ramanLaserWavelength": null},
    "properties": {"p": [null, 1e-9], "q": [null], "c1": null, "c2": null, "c3": null},
    "acquisition": {"average": 2, "integrationTime": null},
    "resampling": {"wavelengthMin": null, "wavelengthMax": null, "decay": null}}]=])
  foreach(input "${EXAMPLE}" "${WORK_DIR}/nulls.json")
    spctool(0 write --timestamp ${stamp} "${input}" "${WORK_DIR}/first.spc")
    spctool(0 load "${WORK_DIR}/first.spc")
    set(first "${OUT}")
    file(WRITE "${WORK_DIR}/printed.json" "${first}")
    spctool(0 write --timestamp ${stamp} "${WORK_DIR}/printed.json" "${WORK_DIR}/second.spc")
    spctool(0 load "${WORK_DIR}/second.spc")
    if(NOT OUT STREQUAL first)
      message(FATAL_ERROR "the load output of ${input} did not write back:\n${first}\n${OUT}")
    endif()
  endforeach()
  expect_match("${first}" "\"sensorTemperature\": null")

elseif(CASE STREQUAL "csv")
  spctool(0 write --timestamp ${stamp} "${EXAMPLE}" "${WORK_DIR}/e.spc")
  spctool(0 load --csv "${WORK_DIR}/e.spc")
  expect_match("${OUT}" "^x,y\n850,1200\n860,1203.5\n")
  file(WRITE "${WORK_DIR}/e.csv" "${OUT}")
  # Two columns carry no acquisition parameters or calibration, so the file has no binary log.
  spctool(0 write --x-unit nm --y-unit absorbance "${WORK_DIR}/e.csv" "${WORK_DIR}/c.spc")
  expect_match("${ERR}" "note: without acquisition parameters and properties the file has no binary log")
  spctool(0 info "${WORK_DIR}/c.spc")
  expect_match("${OUT}" "fnpts     81\n")
  expect_match("${OUT}" "fxtype    3 \\(Nanometers\\)\n  fytype    2 \\(Absorbance\\)")
  expect_match("${OUT}" "Binary log: none\n")
  spctool(1 load "${WORK_DIR}/c.spc")
  expect_match("${ERR}" "^spctool: [^\n]*/c.spc: has no binary log, which only files that this module writes hold; its sub-files are read with: spctool load-all [^\n]*/c.spc\n$")
  # Spreadsheet dialects: semicolons with decimal commas and units in the header; several Y columns are
  # several sub-files.
  file(WRITE "${WORK_DIR}/semi.csv" "Wavelength (nm);Absorbance;Absorbance\r\n400,5;0,25;1\r\n401,5;0,5;2\r\n402,5;0,75;3\r\n")
  spctool(0 write "${WORK_DIR}/semi.csv" "${WORK_DIR}/semi.spc")
  spctool(0 load-all --summary "${WORK_DIR}/semi.spc")
  expect_match("${OUT}" "^0: 3 points, X 400.5 to 402.5 Nanometers, Y 0.25 to 0.75 Absorbance, [^\n]*\n1: 3 points, X 400.5 to 402.5 Nanometers, Y 1 to 3 Absorbance")
  # What load-all --csv prints writes back, and append takes the target's units for CSV without any.
  spctool(0 load-all --csv "${WORK_DIR}/semi.spc")
  set(printed "${OUT}")
  file(WRITE "${WORK_DIR}/printed.csv" "${printed}")
  spctool(0 append "${WORK_DIR}/printed.csv" "${WORK_DIR}/semi.spc")
  spctool(0 load-all --csv "${WORK_DIR}/semi.spc")
  expect_match("${OUT}" "^x,y0,y1,y2,y3\n400.5,0.25,1,0.25,1\n")
  spctool(0 load-all --summary "${WORK_DIR}/semi.spc")
  expect_match("${OUT}" "\n3: 3 points, X 400.5 to 402.5 Nanometers, Y 1 to 3 Absorbance")
  # An append of another X unit names both.
  file(WRITE "${WORK_DIR}/cm.csv" "Wavenumber (cm-1),Absorbance\n1,2\n2,3\n3,4\n")
  spctool(1 append "${WORK_DIR}/cm.csv" "${WORK_DIR}/semi.spc")
  expect_match("${ERR}" "^spctool: [^\n]*cm.csv: its X unit \\(Wavenumber\\) is not that of [^\n]*semi.spc \\(Nanometers\\); ")
elseif(CASE STREQUAL "json")
  # Only "y" is required; NaN travels as null.
  file(WRITE "${WORK_DIR}/min.json" [=[{"y": [3, 4, 5], "sensorTemperature": null,
    "properties": {"p": [1e-7, 1e-9]}, "acquisition": {"average": 2, "integrationTime": 0.5}}]=])
  spctool(0 write "${WORK_DIR}/min.json" "${WORK_DIR}/min.spc")
  spctool(0 load "${WORK_DIR}/min.spc")
  expect_match("${OUT}" "\"x\": \\[0.0,1.0,2.0\\],\n  \"y\": \\[3.0,4.0,5.0\\],\n  \"xUnit\": \"Pixel\",\n  \"yUnit\": \"Counts\"")
  expect_match("${OUT}" "\"sensorTemperature\": null")
  expect_match("${OUT}" "\"acquisition\": {\"average\":2,\"integrationTime\":0.5}")
  # null is an absent descriptor, but every spectrum has a description.
  file(WRITE "${WORK_DIR}/nulls.json" [=[{"y": [1], "context": null, "resampling": null, "properties": null}]=])
  spctool(0 write "${WORK_DIR}/nulls.json" "${WORK_DIR}/nulls.spc")
  expect_match("${ERR}" "note: without acquisition parameters and properties the file has no binary log")
  file(WRITE "${WORK_DIR}/nodescription.json" [=[{"y": [1], "description": null}]=])
  spctool(1 write "${WORK_DIR}/nodescription.json" "${WORK_DIR}/a.spc")
  expect_match("${ERR}" "^spctool: ${WORK_DIR}/nodescription.json: is not a spectrum: a spectrum needs a description")
  file(WRITE "${WORK_DIR}/badfield.json" [=[{"y": [1], "acquisition": {"average": "two"}}]=])
  spctool(1 write "${WORK_DIR}/badfield.json" "${WORK_DIR}/a.spc")
  expect_match("${ERR}" "^spctool: ${WORK_DIR}/badfield.json: is not a spectrum: \"acquisition.average\" must be a whole number")
  file(WRITE "${WORK_DIR}/unit.json" [=[{"y": [1], "yUnit": "Furlongs"}]=])
  spctool(1 write "${WORK_DIR}/unit.json" "${WORK_DIR}/a.spc")
  expect_match("${ERR}" "^spctool: ${WORK_DIR}/unit.json: is not a spectrum: \"yUnit\" holds the unknown name \"Furlongs\"")
  file(WRITE "${WORK_DIR}/broken.json" "{\"y\": [1,")
  spctool(1 write "${WORK_DIR}/broken.json" "${WORK_DIR}/a.spc")
  expect_match("${ERR}" "^spctool: ${WORK_DIR}/broken.json: is not a spectrum: the JSON is not well-formed at byte 10 ")

elseif(CASE STREQUAL "info")
  spctool(0 write --format 0 --timestamp ${stamp} --custom "batch 7" "${EXAMPLE}" "${WORK_DIR}/even.spc")
  spctool(0 info "${WORK_DIR}/even.spc")
  expect_match("${OUT}" "ftflgs    0x00 \\(none\\)\n  fversn    0x4B\n  fexper    5 \\(SPCNIR\\)\n  fexp      -128")
  expect_match("${OUT}" "fdate     0x7E832B87 \\(2024-03-05 14:07\\)")
  expect_match("${OUT}" "fxtype    3 \\(Nanometers\\)\n  fytype    4 \\(Counts\\)")
  expect_match("${OUT}" "Sub-files \\(1\\):\n  0: at 512, 81 points, [^\n]*subwlevel 36.5\n")
  expect_match("${OUT}" "Binary log: [0-9]+ bytes, version word 1\n")
  expect_match("${OUT}" "Log text [^\n]*\nMODEL = Model01\n.*CUSTOMSPECIFICINFORMATION = batch 7\n")
  # The same records as JSON.
  spctool(0 info --json "${WORK_DIR}/even.spc")
  foreach(check "mainHeader;fnpts;81" "mainHeader;fexp;-128" "mainHeader;fdate;2122525575"
                "mainHeader;date;2024-03-05 14:07" "mainHeader;xUnit;Nanometers" "mainHeader;flagNames;none"
                "subfiles;0;offset;512" "subfiles;0;subwlevel;36.5" "subfiles;0;directory;"
                "logBlock;binaryLogVersion;1")
    list(POP_BACK check expected)
    string(JSON value ERROR_VARIABLE error GET "${OUT}" ${check})
    if(NOT value STREQUAL expected)
      message(FATAL_ERROR "info --json ${check}: '${value}' (${error}), expected '${expected}'\n${OUT}")
    endif()
  endforeach()
  string(JSON text GET "${OUT}" logBlock text)
  expect_match("${text}" "^MODEL = Model01\r\n.*CUSTOMSPECIFICINFORMATION = batch 7\r\n")

elseif(CASE STREQUAL "foreign")
  # Files of other programs, in the new and the old format, with the names of their unit codes.
  spctool(0 info "${FOREIGN}/m_xyxy.spc")
  expect_match("${OUT}" "ftflgs    0xF5 \\(TSPREC \\| TMULTI \\| TORDRD \\| TALABS \\| TXYXYS \\| TXVALS\\)")
  expect_match("${OUT}" "  511: at 42904, 4 points")
  spctool(0 info --json "${FOREIGN}/m_xyxy.spc")
  string(JSON count LENGTH "${OUT}" subfiles)
  string(JSON position GET "${OUT}" subfiles 511 directory ssfposn)
  if(NOT count EQUAL 512 OR NOT position EQUAL 42904)
    message(FATAL_ERROR "info --json of m_xyxy.spc: ${count} sub-files, the last at ${position}")
  endif()
  spctool(0 info "${FOREIGN}/raman-sion.spc")
  expect_match("${OUT}" "fxtype    13 \\(Raman shift \\(cm-1\\); no unit of this plug-in\\)")
  expect_match("${OUT}" "Binary log: none\nLog text")
  spctool(0 info "${FOREIGN}/m_ordz.spc")
  expect_match("${OUT}" "oversn    0x4D\n  oexp      5 \\(integer Y\\)\n  onpts     857\n")
  expect_match("${OUT}" "oyear     0x505C \\(year 92, Z unit Minutes\\)")
  expect_match("${OUT}" "  9: at 31364, 857 points, [^\n]*subindx 9,")
  string(REPEAT "x" 510 pad)
  file(WRITE "${WORK_DIR}/bigendian.spc" "xL${pad}")
  spctool(1 info "${WORK_DIR}/bigendian.spc")
  expect_match("${ERR}" "^spctool: [^\n]*bigendian.spc: is an SPC file of the new format written big-endian, which spctool does not read\n$")
  spctool(1 load "${FOREIGN}/resolutionPro.spc")
  expect_match("${ERR}" "^spctool: [^\n]*resolutionPro.spc: is an SPC file of experiment type [0-9]+, which load does not read; its sub-files are read with: spctool load-all ")

elseif(CASE STREQUAL "loadall")
  # A grown file: every sub-file, as JSON, as columns over the common X, and as one line each.
  spctool(0 write --format 2 --timestamp ${stamp} "${EXAMPLE}" "${WORK_DIR}/g.spc")
  spctool(0 append --format 2 "${EXAMPLE}" "${EXAMPLE}" "${WORK_DIR}/g.spc")
  spctool(0 load-all "${WORK_DIR}/g.spc")
  string(JSON count LENGTH "${OUT}")
  string(JSON y1 GET "${OUT}" 1 y 1)
  string(JSON computer GET "${OUT}" 2 context computer)
  if(NOT count EQUAL 3 OR NOT y1 EQUAL 1203.5 OR NOT computer STREQUAL "lab1")
    message(FATAL_ERROR "load-all gave ${count} spectra, y ${y1}, computer ${computer}:\n${OUT}")
  endif()
  spctool(0 load-all --csv "${WORK_DIR}/g.spc")
  expect_match("${OUT}" "^x,y0,y1,y2\n850,1200,1200,1200\n860,1203.5,1203.5,1203.5\n")
  spctool(0 load-all --summary "${WORK_DIR}/g.spc")
  expect_match("${OUT}" "^0: 81 points, X 850 to 1650 Nanometers, Y [^\n]* Counts, 2024-03-05_14-07-00-000, 36.5 °C\n1: ")
  expect_match("${OUT}" "\ntotal: 3 sub-files, 243 points\n$")
  # Own X arrays of different lengths: an x,y block per sub-file.
  file(WRITE "${WORK_DIR}/short.csv" "x,y\n1,2\n3,4\n")
  spctool(0 write --format 1 --timestamp ${stamp} "${EXAMPLE}" "${WORK_DIR}/o.spc")
  spctool(0 append --format 1 --x-unit Nanometers --y-unit Counts "${WORK_DIR}/short.csv" "${WORK_DIR}/o.spc")
  spctool(0 load-all --csv "${WORK_DIR}/o.spc")
  expect_match("${OUT}" "^x,y\n850,1200\n.*\n1650,[^\n]*\n\nx,y\n1,2\n3,4\n$")
  # A file without binary log: load points to load-all, which reads it.
  file(WRITE "${WORK_DIR}/c.csv" "x,y\n1,10\n2,20\n3,30\n")
  spctool(0 write --x-unit Nanometers --y-unit Absorbance "${WORK_DIR}/c.csv" "${WORK_DIR}/c.spc")
  spctool(1 load "${WORK_DIR}/c.spc")
  expect_match("${ERR}" "^spctool: [^\n]*/c.spc: has no binary log, [^\n]*; its sub-files are read with: spctool load-all [^\n]*/c.spc\n$")
  spctool(0 load-all --csv "${WORK_DIR}/c.spc")
  expect_match("${OUT}" "^x,y0\n1,10\n2,20\n3,30\n$")
  # A log text cut off by the end of the file: info warns, load-all reads what there is.
  execute_process(COMMAND truncate -s -20 "${WORK_DIR}/g.spc" RESULT_VARIABLE result)
  spctool(0 info "${WORK_DIR}/g.spc")
  expect_match("${ERR}" "warning: the log text runs 20 bytes past the end of the file")
  spctool(0 load-all --summary "${WORK_DIR}/g.spc")
  expect_match("${OUT}" "total: 3 sub-files")
  spctool(1 load-all --strict "${FOREIGN}/resolutionPro.spc")
  expect_match("${ERR}" "^spctool: [^\n]*resolutionPro.spc: is an SPC file of experiment type [0-9]+, which the module's loader does not read; without --strict the reader of every SPC variant reads it\n$")
  spctool(1 -v load-all --strict "${FOREIGN}/resolutionPro.spc")
  expect_match("${ERR}" "\nhost error 0x80434343: This condition is false:\n\n   'SPCNIR == mainHeader.fexper")
  # By default the files that the module refuses for their kind are read by the reader of every variant,
  # and standard error says so; the module's own files still go through the module.
  spctool(0 load-all "${FOREIGN}/resolutionPro.spc")
  expect_match("${ERR}" "^spctool: [^\n]*resolutionPro.spc: an SPC file of experiment type [0-9]+; read with the reader of every SPC variant\n$")
  string(JSON x0 GET "${OUT}" 0 x 0)
  string(JSON xUnit GET "${OUT}" 0 xUnit)
  string(JSON yUnit GET "${OUT}" 0 yUnit)
  if(NOT x0 EQUAL 499.5621681400001 OR NOT xUnit STREQUAL "Wavenumber (cm-1)" OR NOT yUnit STREQUAL "Absorbance")
    message(FATAL_ERROR "load-all --any gave x ${x0} ${xUnit}, y ${yUnit}:\n${OUT}")
  endif()
  spctool(0 load-all --summary "${FOREIGN}/m_ordz.spc")
  expect_match("${OUT}" "^0: 857 points, X 698.23 to 4000.35 Wavenumber \\(cm-1\\), Y [^\n]* Absorbance, Z 18.9772 Minutes\n")
  expect_match("${OUT}" "\ntotal: 10 sub-files, 8570 points\n$")
  spctool(0 load-all --csv "${FOREIGN}/m_xyxy.spc")
  expect_match("${OUT}" "^x,y\n43.9[0-9]*,6823\n")
  # A damaged file of the module's kind is no other kind: its failure passes through.
  file(COPY_FILE "${WORK_DIR}/c.spc" "${WORK_DIR}/cut.spc")
  execute_process(COMMAND truncate -s 530 "${WORK_DIR}/cut.spc" RESULT_VARIABLE result)
  spctool(1 load-all "${WORK_DIR}/cut.spc")
  expect_match("${ERR}" "^spctool: The SPC file [^\n]*cut.spc is cut short")
  spctool(0 load-all --summary "${WORK_DIR}/c.spc")
  expect_match("${ERR}" "^$")
  expect_match("${OUT}" "^0: 3 points, X 1 to 3 Nanometers, Y 10 to 30 Absorbance, [-_0-9]+, no temperature\n")

elseif(CASE STREQUAL "refusals")
  spctool(1 write --timestamp 2024-02-30_10-00-00 "${EXAMPLE}" "${WORK_DIR}/a.spc")
  expect_match("${ERR}" "'2024-02-30_10-00-00' is not a local time of the form")
  file(WRITE "${WORK_DIR}/empty.csv" "x,y\n")
  spctool(1 write "${WORK_DIR}/empty.csv" "${WORK_DIR}/a.spc")
  expect_match("${ERR}" "^spctool: ${WORK_DIR}/empty.csv: holds a spectrum without points; an SPC file needs at least one\n")
  spctool(2 write --x-unit Furlongs "${WORK_DIR}/empty.csv" "${WORK_DIR}/a.spc")
  expect_match("${ERR}" "^spctool: --x-unit: \"Furlongs\" is no X unit; the names are: pixel, m \\(meters\\), nm")
  file(WRITE "${WORK_DIR}/bad.csv" "x,y\n1,2\n2,two\n")
  spctool(1 write "${WORK_DIR}/bad.csv" "${WORK_DIR}/a.spc")
  expect_match("${ERR}" "^spctool: ${WORK_DIR}/bad.csv:3: holds \"two\", no number: 2,two")
  if(EXISTS "${WORK_DIR}/a.spc")
    message(FATAL_ERROR "a refused write left a file")
  endif()

elseif(CASE STREQUAL "usererrors")
  # Each refusal as a user meets it: the exact first line on standard error, and the exit code.
  file(WRITE "${WORK_DIR}/text.spc" "wavelength,counts\n1,2\n")
  file(WRITE "${WORK_DIR}/uneven.csv" "1,5\n2,6\n4,7\n")
  file(WRITE "${WORK_DIR}/nan.csv" "x,y\n1,2\n2,nan\n")
  file(WRITE "${WORK_DIR}/short.csv" "Wavelength (nm),Counts\n1,2\n2,3\n")
  # The version byte of the new format (0x4B, 'K') over 102 bytes.
  string(REPEAT "." 100 dots)
  file(WRITE "${WORK_DIR}/cut.spc" "xK${dots}")
  file(WRITE "${WORK_DIR}/locked.spc" "")
  file(CHMOD "${WORK_DIR}/locked.spc" PERMISSIONS OWNER_WRITE)
  # A binary line is shown with its control bytes as '?' and cut after 60 bytes.
  string(ASCII 1 soh)
  string(REPEAT "b" 70 bs)
  string(REPEAT "b" 59 shown_field)
  string(REPEAT "b" 57 shown_line)
  file(WRITE "${WORK_DIR}/binary.csv" "x,y\n1,${soh}${bs}\n")
  spctool(0 write "${EXAMPLE}" "${WORK_DIR}/own.spc")
  set(cases
    "2|bogus|spctool: unknown sub-command 'bogus'<sc> the sub-commands are: plugins, write, load, load-all, info, append, save, save-channel, plot, convert"
    "2|load-all --frob x.spc|The following argument was not expected: --frob"
    "2|plot --width 9000 --height 9000 -o p.png x.spc|spctool: --width 9000 x --height 9000 is more than the largest picture, 16 million pixels"
    "2|write --y-unit furlongs x.csv y.spc|spctool: --y-unit: \"furlongs\" is no Y unit<sc> the names are: counts, cps (countspersecond), transmittance, reflectance, absorbance, kubelka-munk, percent"
    "1|load-all ${WORK_DIR}/nosuch.spc|spctool: ${WORK_DIR}/nosuch.spc: no such file"
    "1|info ${WORK_DIR}/text.spc|spctool: ${WORK_DIR}/text.spc: is not an SPC file"
    "1|load-all ${WORK_DIR}/text.spc|spctool: ${WORK_DIR}/text.spc: is not an SPC file"
    "1|load ${WORK_DIR}/nosuch.spc|spctool: ${WORK_DIR}/nosuch.spc: no such file"
    "1|load-all ${WORK_DIR}|spctool: ${WORK_DIR}: is a folder, not a file"
    "1|plot -o ${WORK_DIR}/nodir/p.png ${WORK_DIR}/own.spc|spctool: ${WORK_DIR}/nodir/p.png: no such folder ${WORK_DIR}/nodir"
    "1|write --format 0 ${WORK_DIR}/uneven.csv ${WORK_DIR}/u.spc|spctool: ${WORK_DIR}/uneven.csv: its X values are not evenly spaced (point 1 (x = 2) lies 0.5 from its evenly spaced place)<sc> --format 0 keeps only the first and the last<sc> use --format 1 or 2, or --uneven to write them evenly spaced all the same"
    "1|write ${WORK_DIR}/nan.csv ${WORK_DIR}/n.spc|spctool: ${WORK_DIR}/nan.csv:3: holds \"nan\", which is no finite number<sc> spctool takes none from CSV: 2,nan"
    "1|write ${EXAMPLE} ${WORK_DIR}/nodir/a.spc|spctool: ${WORK_DIR}/nodir/a.spc: no such folder ${WORK_DIR}/nodir"
    "1|write ${WORK_DIR}/binary.csv ${WORK_DIR}/b.spc|spctool: ${WORK_DIR}/binary.csv:2: holds \"?${shown_field}...\", no number: 1,?${shown_line}..."
    "1|load-all ${WORK_DIR}/cut.spc|spctool: ${WORK_DIR}/cut.spc: is an SPC file cut short: 102 bytes, less than its 512-byte main header"
    "1|info ${WORK_DIR}/cut.spc|spctool: ${WORK_DIR}/cut.spc: is an SPC file cut short: 102 bytes, less than its 512-byte main header"
    "1|append ${WORK_DIR}/short.csv ${WORK_DIR}/own.spc|spctool: ${WORK_DIR}/short.csv: holds 2 points, but the sub-files of ${WORK_DIR}/own.spc share one X axis of 81 points<sc> a file written with --format 1 takes spectra of any length"
    "1|append ${FOREIGN}/s_xy.spc ${WORK_DIR}/own.spc|spctool: ${FOREIGN}/s_xy.spc: is an SPC file<sc> this input takes a spectrum as JSON or CSV (spctool load-all --csv writes one, spctool convert --to spc reads other SPC variants)"
  )
  # Root reads what its permissions forbid others.
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT uid STREQUAL "0")
    list(APPEND cases "1|load-all ${WORK_DIR}/locked.spc|spctool: ${WORK_DIR}/locked.spc: permission denied")
  else()
    # A folder where even root makes no file: the system's reason, not the module's code.
    list(APPEND cases "1|write ${EXAMPLE} /proc/spctool-test.spc|spctool: /proc/spctool-test.spc: cannot be written: no such file")
    # Another user, who may read the file but not write it, appends to it (where the work folder is open
    # to other users at all).
    execute_process(COMMAND setpriv --reuid=61001 --regid=61001 --clear-groups test -r "${WORK_DIR}/own.spc" -a -r
                            "${EXAMPLE}" RESULT_VARIABLE readable)
  endif()
  if(readable EQUAL 0)
    execute_process(COMMAND setpriv --reuid=61001 --regid=61001 --clear-groups "${SPCTOOL}" append "${EXAMPLE}"
                            "${WORK_DIR}/own.spc" RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_QUIET)
    if(NOT result EQUAL 1 OR NOT err STREQUAL "spctool: ${WORK_DIR}/own.spc: permission denied\n")
      message(FATAL_ERROR "an append by another user: exit code ${result}\n${err}")
    endif()
  endif()
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 code)
    list(GET fields 1 command)
    list(GET fields 2 expected)
    string(REPLACE "<sc>" ";" expected "${expected}")
    separate_arguments(arguments UNIX_COMMAND "${command}")
    spctool(${code} ${arguments})
    string(REGEX MATCH "^[^\n]*" first "${ERR}")
    if(NOT first STREQUAL expected)
      message(FATAL_ERROR "spctool ${command}: first line\n  '${first}'\nexpected\n  '${expected}'")
    endif()
    if(ERR MATCHES "This condition is false")
      message(FATAL_ERROR "spctool ${command} quoted a check without --verbose:\n${ERR}")
    endif()
  endforeach()
  # The good runs leave nothing behind.
  foreach(name u.spc n.spc b.spc)
    if(EXISTS "${WORK_DIR}/${name}")
      message(FATAL_ERROR "a refused write left ${name}")
    endif()
  endforeach()
  # Several files: each headed by its name, a failing one reported and the others read; exit 1.
  spctool(1 load-all --summary "${WORK_DIR}/own.spc" "${WORK_DIR}/nosuch.spc" "${FOREIGN}/s_xy.spc")
  expect_match("${OUT}" "^==> [^\n]*own.spc <==\n0: 81 points[^\n]*\ntotal: 1 sub-files, 81 points\n==> [^\n]*s_xy.spc <==\n")
  expect_match("${ERR}" "nosuch.spc: no such file\n")
  spctool(0 info "${WORK_DIR}/own.spc" "${FOREIGN}/m_ordz.spc")
  expect_match("${OUT}" "^==> [^\n]*own.spc <==\nFile: [^\n]*\n.*==> [^\n]*m_ordz.spc <==\nFile: ")
  # As JSON, several files are one document: an array with one entry per file.
  spctool(0 load-all "${WORK_DIR}/own.spc" "${FOREIGN}/m_ordz.spc")
  string(JSON files LENGTH "${OUT}")
  string(JSON first_file GET "${OUT}" 0 file)
  string(JSON first_points LENGTH "${OUT}" 0 spectra 0 y)
  string(JSON second_file GET "${OUT}" 1 file)
  string(JSON second_spectra LENGTH "${OUT}" 1 spectra)
  if(NOT files EQUAL 2 OR NOT first_file STREQUAL "${WORK_DIR}/own.spc" OR NOT first_points EQUAL 81 OR
     NOT second_file STREQUAL "${FOREIGN}/m_ordz.spc" OR NOT second_spectra EQUAL 10)
    message(FATAL_ERROR "load-all of two files as JSON:\n${OUT}")
  endif()
  spctool(0 info --json "${WORK_DIR}/own.spc" "${FOREIGN}/s_xy.spc")
  string(JSON files LENGTH "${OUT}")
  string(JSON own_size GET "${OUT}" 0 size)
  file(SIZE "${WORK_DIR}/own.spc" expected_size)
  if(NOT files EQUAL 2 OR NOT own_size EQUAL expected_size)
    message(FATAL_ERROR "info --json of two files:\n${OUT}")
  endif()
  spctool(0 --help)
  expect_match("${OUT}" "Exit codes: 0 success, 1 failure, 2 usage error")

elseif(CASE STREQUAL "convert")
  # Every foreign file converted to CSV holds what load-all --csv prints; the refused ones are counted.
  file(GLOB foreign "${FOREIGN}/*.spc" "${FOREIGN}/*.SPC")
  list(LENGTH foreign total)
  file(MAKE_DIRECTORY "${WORK_DIR}/csv" "${WORK_DIR}/spc")
  execute_process(COMMAND "${SPCTOOL}" convert --to csv -o "${WORK_DIR}/csv" -j 2 ${foreign}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX MATCH "spctool: converted ([0-9]+) files, refused ([0-9]+)\n$" summary "${err}")
  if(NOT summary)
    message(FATAL_ERROR "convert printed no summary:\n${err}")
  endif()
  set(converted 0)
  foreach(file IN LISTS foreign)
    get_filename_component(name "${file}" NAME_WE)
    execute_process(COMMAND "${SPCTOOL}" load-all --csv "${file}" RESULT_VARIABLE loaded OUTPUT_VARIABLE printed
                    ERROR_QUIET)
    if(loaded EQUAL 0)
      file(READ "${WORK_DIR}/csv/${name}.csv" written)
      if(NOT written STREQUAL printed)
        message(FATAL_ERROR "convert wrote another ${name}.csv than load-all --csv prints")
      endif()
      math(EXPR converted "${converted} + 1")
    elseif(EXISTS "${WORK_DIR}/csv/${name}.csv")
      message(FATAL_ERROR "convert wrote ${name}.csv, which load-all refuses")
    endif()
  endforeach()
  math(EXPR refused "${total} - ${converted}")
  if(NOT CMAKE_MATCH_1 EQUAL converted OR NOT CMAKE_MATCH_2 EQUAL refused)
    message(FATAL_ERROR "convert counted ${CMAKE_MATCH_1} converted, ${CMAKE_MATCH_2} refused; expected ${converted}, ${refused}")
  endif()
  if((refused EQUAL 0 AND NOT result EQUAL 0) OR (refused GREATER 0 AND NOT result EQUAL 1))
    message(FATAL_ERROR "convert exit code ${result} with ${refused} refused")
  endif()
  # As SPC files of the module, read back by LoadAll itself: the values as floats, the sub-files, the units.
  spctool(0 convert --to spc -o "${WORK_DIR}/spc" "${FOREIGN}/m_ordz.spc")
  spctool(0 load-all --strict --summary "${WORK_DIR}/spc/m_ordz.spc")
  expect_match("${OUT}" "^0: 857 points, X 698.23 to 4000.35 Wavenumber, Y [^\n]* Absorbance, ")
  expect_match("${OUT}" "\ntotal: 10 sub-files, 8570 points\n$")
  spctool(2 convert --to xls -o "${WORK_DIR}/spc" "${FOREIGN}/m_ordz.spc")

else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()
