# velmora_add_test(name SOURCES ... [LIBS ...] [LABELS x11|win32 ...] [AUDIO] [WRAPPER cmd ...])
# One Qt Test executable per test file. Offscreen tests run on Qt's offscreen
# platform; x11 tests inherit DISPLAY from the session script. AUDIO tests play
# real sounds, so they run beside a private null-sink sound server.
# Seconds each test may take; the sanitizer build runs several times slower.
set(VELMORA_TEST_TIMEOUT 300 CACHE STRING "Time limit of each test, in seconds")

function(velmora_add_test name)
  # WRAPPER: a command the test runs under (an X session of its own).
  cmake_parse_arguments(T "AUDIO" "" "SOURCES;LIBS;LABELS;WRAPPER" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE velmora_test_support Qt6::Test ${T_LIBS})
  if(T_AUDIO)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/audio-session.sh $<TARGET_FILE:${name}>)
  elseif(T_WRAPPER)
    add_test(NAME ${name} COMMAND ${T_WRAPPER} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT T_LABELS)
    set(T_LABELS offscreen)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${VELMORA_TEST_TIMEOUT})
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

# Writes every library `target` links, directly or through others, one a line,
# to `file` (read by scripts/check_layers.py).
function(velmora_write_link_closure target file)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(TARGET ${current})
      get_target_property(aliased ${current} ALIASED_TARGET)
      if(aliased)
        list(APPEND todo ${aliased})
      endif()
      foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(libs ${current} ${prop})
        if(libs)
          foreach(lib ${libs})
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
            if(NOT lib MATCHES "^\\$<" AND NOT lib MATCHES "^::@")
              list(APPEND todo ${lib})
            endif()
          endforeach()
        endif()
      endforeach()
    endif()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  list(JOIN seen "\n" text)
  file(WRITE ${file} "${text}\n")
endfunction()
