# The README's host programs: each copy in the README must be its file in
# examples/ byte for byte, and each program must build as C and run.
#
# Included by tests/CMakeLists.txt to define the tests; run with -P (script
# mode) it does the comparison itself.

if(CMAKE_SCRIPT_MODE_FILE AND MODE STREQUAL "run")
  # cmake -DMODE=run -DHOST=... -DFONT=... -DEXPECT=... -P readme_example.cmake:
  # the program must succeed and say what it measured, as EXPECT matches.
  separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
  execute_process(COMMAND ${emulator} "${HOST}" "${FONT}" RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${HOST} failed (${result}):\n${output}${errors}")
  endif()
  if(NOT output MATCHES "${EXPECT}")
    message(FATAL_ERROR "unexpected output of ${HOST}:\n${output}${errors}")
  endif()
  return()
elseif(CMAKE_SCRIPT_MODE_FILE)
  # cmake -DREADME=... -DPROGRAM=... -P readme_example.cmake
  file(READ "${README}" readme)
  file(READ "${PROGRAM}" program)
  # The program follows the marker line, in a ```c fence of its own.
  get_filename_component(name "${PROGRAM}" NAME)
  set(marker "<!-- examples/${name} -->\n```c\n")
  string(FIND "${readme}" "${marker}" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "README has no ```c block after the ${name} marker")
  endif()
  string(LENGTH "${marker}" marker_length)
  math(EXPR start "${start} + ${marker_length}")
  string(SUBSTRING "${readme}" ${start} -1 rest)
  string(FIND "${rest}" "```" end)
  if(end EQUAL -1)
    message(FATAL_ERROR "README's ${name} block is not closed")
  endif()
  string(SUBSTRING "${rest}" 0 ${end} copy)
  if(NOT copy STREQUAL program)
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/readme_${name}" "${copy}")
    message(FATAL_ERROR "README's ${name} differs from ${PROGRAM}; the README's copy is in "
                        "${CMAKE_CURRENT_BINARY_DIR}/readme_${name}")
  endif()
  return()
endif()

# Each program with what its output must match.
set(readme_programs
  minimal_host "^drew [1-9][0-9]* px wide, [1-9][0-9]* px above and [1-9][0-9]* px below the baseline\n$"
  prepared_host "^[2-9] lines in 300x[1-9][0-9]* px, label 300x[1-9][0-9]*\n$"
  text_field "^caret at byte 10 \\(x [0-9]+\\), 2 selection rectangles\n$")
while(readme_programs)
  list(POP_FRONT readme_programs program expect)
  add_test(NAME readme_${program}_matches
    COMMAND ${CMAKE_COMMAND} -DREADME=${PROJECT_SOURCE_DIR}/README.md
            -DPROGRAM=${PROJECT_SOURCE_DIR}/examples/${program}.c
            -P ${CMAKE_CURRENT_LIST_FILE})
  add_executable(readme_${program} ${PROJECT_SOURCE_DIR}/examples/${program}.c)
  target_link_libraries(readme_${program} PRIVATE vellix)
  target_compile_options(readme_${program} PRIVATE ${VELLIX_WARNINGS})
  set_target_properties(readme_${program} PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
  add_test(NAME readme_${program}_runs
    COMMAND ${CMAKE_COMMAND} -DMODE=run -DHOST=$<TARGET_FILE:readme_${program}>
            -DFONT=${VELLIX_DEJAVU_SANS} -DEXPECT=${expect} "-DEMULATOR=${VELLIX_EMULATOR}"
            -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(readme_${program}_runs PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endwhile()
