# What the spctool test scripts share: a fresh work folder, running spctool, checking its output.
# Variables: SPCTOOL (the binary), WORK_DIR (the folder of this test).
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# Runs spctool; expect 0 for success or 1 for a refusal. Output and error text land in OUT and ERR.
function(spctool expect)
  execute_process(COMMAND "${SPCTOOL}" ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL expect)
    message(FATAL_ERROR "spctool ${ARGN}: exit code ${result}, expected ${expect}\n${out}\n${err}")
  endif()
  set(OUT "${out}" PARENT_SCOPE)
  set(ERR "${err}" PARENT_SCOPE)
endfunction()

function(expect_match text regex)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "expected to match '${regex}':\n${text}")
  endif()
endfunction()
