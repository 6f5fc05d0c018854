# velmora_add_test(name SOURCES ... [LIBS ...] [LABELS x11|win32 ...] [AUDIO])
# One Qt Test executable per test file. Offscreen tests run on Qt's offscreen
# platform; x11 tests inherit DISPLAY from the session script. AUDIO tests play
# real sounds, so they run beside a private null-sink sound server.
function(velmora_add_test name)
  cmake_parse_arguments(T "AUDIO" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE velmora_test_support Qt6::Test ${T_LIBS})
  if(T_AUDIO)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/audio-session.sh $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT T_LABELS)
    set(T_LABELS offscreen)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 300)
  if("x11" IN_LIST T_LABELS)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "VELMORA_BIN_DIR=${VELMORA_BIN_DIR}")
  else()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;VELMORA_BIN_DIR=${VELMORA_BIN_DIR}")
  endif()
endfunction()

# Mirror resources/ into the program folder after every build of `target`, and
# program/ (files that ship next to the executable, such as icons/npc.png, the
# default card icon) into the program folder itself.
function(velmora_copy_resources target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory
            ${CMAKE_SOURCE_DIR}/resources ${VELMORA_BIN_DIR}/resources
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/program ${VELMORA_BIN_DIR}
    VERBATIM)
endfunction()
