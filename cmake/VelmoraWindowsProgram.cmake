# The Windows program folder as a player unpacks it, and its zip
# (scripts/build-windows.sh): the executables and the plugin from the build's
# program folder, the DLLs they import (found from the binaries themselves),
# the Qt plugins they load, and resources/.
set(VELMORA_WIN_PROGRAM_DIR ${CMAKE_BINARY_DIR}/program/Velmora)
set(VELMORA_WIN_ZIP ${CMAKE_BINARY_DIR}/velmora-${PROJECT_VERSION}-win64.zip)
find_program(VELMORA_MINGW_OBJDUMP NAMES ${VELMORA_MINGW_PREFIX}-objdump REQUIRED)

# Where the compiler's own runtime DLLs live (libstdc++-6.dll and friends).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE _runtime_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_runtime_dir "${_runtime_dll}" DIRECTORY)

set(_program_targets velmora status_embed updater ragexe_cpu_assigner
    ragexe_cpu_assigner_window hud_magnifier ro_data)
add_custom_target(velmora_windows_zip ALL
  COMMAND ${CMAKE_COMMAND}
          -DBIN_DIR=${VELMORA_BIN_DIR}
          -DPROGRAM_DIR=${VELMORA_WIN_PROGRAM_DIR}
          -DZIP=${VELMORA_WIN_ZIP}
          -DSDK_DIR=${VELMORA_WIN_SDK_DIR}
          -DRUNTIME_DIRS=${_runtime_dir}|/usr/${VELMORA_MINGW_PREFIX}/lib
          -DOBJDUMP=${VELMORA_MINGW_OBJDUMP}
          -P ${CMAKE_SOURCE_DIR}/cmake/velmora_windows_deploy.cmake
  DEPENDS ${_program_targets}
  COMMENT "Assembling the Windows program folder and ${VELMORA_WIN_ZIP}"
  VERBATIM)
