# The headers a host gets: what it includes to load the module and use its objects, and what those include.
# The journal, locks, file replacement, temporary files, INI files and the model's helpers stay private.
set(QUILLET_SDK_HEADERS
  acquisitionparametersbase.h
  context.h
  descriptionbase.h
  dyncreate.h
  enumerations.h
  inputvariables.h
  measurementchannelresults.h
  pluginregistration.h
  quilletbase.h
  resamplingparameters.h
  savespectrumparametersbase.h
  savespectrumparametersspc.h
  sdkversion.h
  spectrometerdescription.h
  spectrometerproperties.h
  spectrum.h
  stringformatter.h
  diagnostics/tavrinexception.h
  diagnostics/tavrinexceptiontype.h
  platform/com.h
  platform/filetime.h
  platform/hresult.h
  platform/windowsmacros_pop.h
  platform/windowsmacros_push.h
  text/formatarg.h
)

# The installed headers name each other as <tavrin/...>, so that a host needs only the prefix's include
# folder on its path. The copies are made at configure time; a change to a header configures again. A
# public header that includes one outside the list stops the configuration.
function(quillet_stage_sdk_headers out_dir)
  set(roots "${PROJECT_SOURCE_DIR}/dax/shared/kytcommon/include" "${PROJECT_BINARY_DIR}/dax/shared/kytcommon/include"
            "${PROJECT_SOURCE_DIR}/shared/common")
  file(REMOVE_RECURSE "${out_dir}/tavrin")
  foreach(header IN LISTS QUILLET_SDK_HEADERS)
    unset(source)
    foreach(root IN LISTS roots)
      if(EXISTS "${root}/${header}")
        set(source "${root}/${header}")
        break()
      endif()
    endforeach()
    if(NOT DEFINED source)
      message(FATAL_ERROR "SDK header ${header} not found")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    file(READ "${source}" text)
    string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" included "${include}")
      if(NOT included IN_LIST QUILLET_SDK_HEADERS)
        message(FATAL_ERROR "SDK header ${header} includes ${included}, which is not installed")
      endif()
    endforeach()
    string(REGEX REPLACE "#include \"([^\"]+)\"" "#include <tavrin/\\1>" text "${text}")
    file(CONFIGURE OUTPUT "${out_dir}/tavrin/${header}" CONTENT "${text}" @ONLY)
  endforeach()
endfunction()
