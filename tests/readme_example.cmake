# The README's host program: its copy in the README must be examples/minimal_host.c
# byte for byte, and that program must build as C and run.
#
# Included by tests/CMakeLists.txt to define the tests; run with -P (script
# mode) it does the comparison itself.

if(CMAKE_SCRIPT_MODE_FILE AND MODE STREQUAL "run")
  # cmake -DMODE=run -DHOST=... -DFONT=... -P readme_example.cmake: the
  # program must succeed and say what it measured.
  execute_process(COMMAND "${HOST}" "${FONT}" RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "minimal host failed (${result}):\n${output}${errors}")
  endif()
  if(NOT output MATCHES "^drew [1-9][0-9]* px wide, [1-9][0-9]* px above and [1-9][0-9]* px below the baseline\n$")
    message(FATAL_ERROR "unexpected output of the minimal host:\n${output}${errors}")
  endif()
  return()
elseif(CMAKE_SCRIPT_MODE_FILE)
  # cmake -DREADME=... -DPROGRAM=... -P readme_example.cmake
  file(READ "${README}" readme)
  file(READ "${PROGRAM}" program)
  # The program follows the marker line, in a ```c fence of its own.
  set(marker "<!-- examples/minimal_host.c -->\n```c\n")
  string(FIND "${readme}" "${marker}" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "README has no ```c block after the minimal_host.c marker")
  endif()
  string(LENGTH "${marker}" marker_length)
  math(EXPR start "${start} + ${marker_length}")
  string(SUBSTRING "${readme}" ${start} -1 rest)
  string(FIND "${rest}" "```" end)
  if(end EQUAL -1)
    message(FATAL_ERROR "README's minimal host block is not closed")
  endif()
  string(SUBSTRING "${rest}" 0 ${end} copy)
  if(NOT copy STREQUAL program)
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/readme_minimal_host.c" "${copy}")
    message(FATAL_ERROR "README's minimal host differs from ${PROGRAM}; the README's copy is in "
                        "${CMAKE_CURRENT_BINARY_DIR}/readme_minimal_host.c")
  endif()
  return()
endif()

add_test(NAME readme_example_matches
  COMMAND ${CMAKE_COMMAND} -DREADME=${PROJECT_SOURCE_DIR}/README.md
          -DPROGRAM=${PROJECT_SOURCE_DIR}/examples/minimal_host.c
          -P ${CMAKE_CURRENT_LIST_FILE})

add_executable(readme_minimal_host ${PROJECT_SOURCE_DIR}/examples/minimal_host.c)
target_link_libraries(readme_minimal_host PRIVATE vellix)
target_compile_options(readme_minimal_host PRIVATE ${VELLIX_WARNINGS})
set_target_properties(readme_minimal_host PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
add_test(NAME readme_example_runs
  COMMAND ${CMAKE_COMMAND} -DMODE=run -DHOST=$<TARGET_FILE:readme_minimal_host>
          -DFONT=${VELLIX_DEJAVU_SANS} -P ${CMAKE_CURRENT_LIST_FILE})
set_tests_properties(readme_example_runs PROPERTIES
  ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
