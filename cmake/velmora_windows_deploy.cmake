# cmake -P script: assembles the Windows program folder from the build's
# program folder and packs it. Inputs: BIN_DIR, PROGRAM_DIR, ZIP, SDK_DIR,
# RUNTIME_DIRS ("|"-separated), OBJDUMP.
string(REPLACE "|" ";" RUNTIME_DIRS "${RUNTIME_DIRS}")

file(REMOVE_RECURSE "${PROGRAM_DIR}")
file(MAKE_DIRECTORY "${PROGRAM_DIR}")

# The build's program folder, without what only a development run has: its
# data folder, the publisher's signing tool and the database's text seed.
file(GLOB _top RELATIVE "${BIN_DIR}" "${BIN_DIR}/*")
foreach(entry ${_top})
  if(entry STREQUAL "data" OR entry MATCHES "^velmora_sign" OR entry MATCHES "\\.(a|lib)$")
    continue()
  endif()
  if(IS_DIRECTORY "${BIN_DIR}/${entry}")
    file(COPY "${BIN_DIR}/${entry}" DESTINATION "${PROGRAM_DIR}" PATTERN dbseed EXCLUDE)
  else()
    file(COPY "${BIN_DIR}/${entry}" DESTINATION "${PROGRAM_DIR}")
  endif()
endforeach()

# Qt's plugins beside Velmora.exe, in the folders Qt looks in.
set(_plugins
  platforms/qwindows.dll
  styles/qwindowsvistastyle.dll
  imageformats/qgif.dll imageformats/qico.dll imageformats/qjpeg.dll
  sqldrivers/qsqlite.dll
  multimedia/windowsmediaplugin.dll
  tls/qschannelbackend.dll tls/qcertonlybackend.dll)
foreach(plugin ${_plugins})
  if(NOT EXISTS "${SDK_DIR}/plugins/${plugin}")
    message(FATAL_ERROR "Qt plugin missing from the SDK: ${plugin}")
  endif()
  get_filename_component(_dir "${plugin}" DIRECTORY)
  file(COPY "${SDK_DIR}/plugins/${plugin}" DESTINATION "${PROGRAM_DIR}/${_dir}")
endforeach()

# The helper programs live in resources/: their Qt and its plugins are the
# program folder's (the main program puts that folder on their PATH).
foreach(helper_dir resources/hud_magnifier resources/optimizer_helper)
  file(WRITE "${PROGRAM_DIR}/${helper_dir}/qt.conf" "[Paths]\nPrefix=../..\nPlugins=.\n")
endforeach()

# Every DLL any of these binaries imports, found by reading their imports;
# what is found neither in the SDK nor in the compiler's runtime is Windows' own.
# PE import names are matched without case (Windows' rule), so a name CMake
# leaves unresolved on this case-sensitive file system is looked up again in
# the SDK; newly added DLLs have imports of their own, hence the rounds.
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${OBJDUMP}")
file(GLOB _sdk_dlls "${SDK_DIR}/bin/*.dll")
foreach(round RANGE 1 6)
  file(GLOB_RECURSE _executables "${PROGRAM_DIR}/*.exe")
  file(GLOB_RECURSE _modules "${PROGRAM_DIR}/*.dll")
  file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES ${_executables}
    MODULES ${_modules}
    DIRECTORIES "${SDK_DIR}/bin" ${RUNTIME_DIRS}
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
    RESOLVED_DEPENDENCIES_VAR _resolved
    UNRESOLVED_DEPENDENCIES_VAR _unresolved
    # A DLL copied in an earlier round is found beside the executable too.
    CONFLICTING_DEPENDENCIES_PREFIX _conflicting)
  set(_system "")
  set(_added FALSE)
  foreach(dll ${_resolved})
    get_filename_component(_name "${dll}" NAME)
    if(NOT EXISTS "${PROGRAM_DIR}/${_name}")
      file(COPY "${dll}" DESTINATION "${PROGRAM_DIR}")
      set(_added TRUE)
    endif()
  endforeach()
  foreach(dll ${_unresolved})
    set(_found "")
    foreach(candidate ${_sdk_dlls})
      get_filename_component(_name "${candidate}" NAME)
      string(TOLOWER "${_name}" _lower)
      if(_lower STREQUAL dll)
        set(_found "${candidate}")
      endif()
    endforeach()
    if(_found)
      get_filename_component(_name "${_found}" NAME)
      if(NOT EXISTS "${PROGRAM_DIR}/${_name}")
        file(COPY "${_found}" DESTINATION "${PROGRAM_DIR}")
        set(_added TRUE)
      endif()
    else()
      list(APPEND _system "${dll}")
    endif()
  endforeach()
  if(NOT _added)
    break()
  endif()
endforeach()
list(JOIN _system " " _system_text)
message(STATUS "Windows' own DLLs imported: ${_system_text}")

file(REMOVE "${ZIP}")
file(GLOB _content RELATIVE "${PROGRAM_DIR}" "${PROGRAM_DIR}/*")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${ZIP}" --format=zip ${_content}
                WORKING_DIRECTORY "${PROGRAM_DIR}" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "packing ${ZIP} failed")
endif()
file(SIZE "${ZIP}" _zip_size)
message(STATUS "Windows program: ${ZIP} (${_zip_size} bytes)")
