# The showcase writes its page as a PNG and says where.  Run with -P it does
# the check itself: cmake -DSHOWCASE=... -DOUT=... -P showcase.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  file(REMOVE "${OUT}")
  separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
  execute_process(COMMAND ${emulator} "${SHOWCASE}" --out "${OUT}" --window RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "showcase failed (${result}):\n${output}${errors}")
  endif()
  string(FIND "${output}" " showcase to ${OUT}\n" said)
  if(said EQUAL -1)
    message(FATAL_ERROR "showcase didn't say where the page is:\n${output}")
  endif()
  if(NOT output MATCHES "--window: the dummy video driver has no display")
    message(FATAL_ERROR "--window under the dummy driver should say so:\n${output}")
  endif()
  file(READ "${OUT}" signature LIMIT 8 HEX)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${OUT} is not a PNG file (starts ${signature})")
  endif()
  return()
endif()

if(TARGET vellix-showcase)
  add_test(NAME showcase_writes_png
    COMMAND ${CMAKE_COMMAND} -DSHOWCASE=$<TARGET_FILE:vellix-showcase>
            -DOUT=${CMAKE_CURRENT_BINARY_DIR}/showcase-test.png "-DEMULATOR=${VELLIX_EMULATOR}" -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(showcase_writes_png PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endif()
