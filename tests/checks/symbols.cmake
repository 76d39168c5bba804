# Compares the dynamic symbols a shared libvellix defines with the global
# list of its linker version script, both ways.
#   cmake -DNM=<nm> -DLIBRARY=<libvellix.so> -DMAP=<vellix.map> -P symbols.cmake
cmake_minimum_required(VERSION 3.16)

foreach(var NM LIBRARY MAP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "symbols: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE nm_output RESULT_VARIABLE nm_result ERROR_VARIABLE nm_error)
if(NOT nm_result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${nm_error}")
endif()
set(exported "")
string(REPLACE "\n" ";" nm_lines "${nm_output}")
foreach(line IN LISTS nm_lines)
  # "<address> <type> <name>[@<version>]"; the version nodes themselves
  # appear as absolute symbols (type A) and are not part of the interface.
  if(line MATCHES "^[0-9a-fA-F]* *[B-Zb-z] ([^ @]+)")
    list(APPEND exported "${CMAKE_MATCH_1}")
  endif()
endforeach()

file(READ ${MAP} map_text)
string(REGEX REPLACE "/\\*[^*]*\\*/" "" map_text "${map_text}")
# Every version node's global: section, up to its local: or its closing brace.
string(REPLACE ";" " " map_text "${map_text}")
string(REGEX MATCHALL "global:[^}]*" global_sections "${map_text}")
if(NOT global_sections)
  message(FATAL_ERROR "${MAP} has no global: section")
endif()
set(listed "")
foreach(section IN LISTS global_sections)
  string(REGEX REPLACE "local:.*" "" section "${section}")
  string(REGEX REPLACE "^global:" "" section "${section}")
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_.]*" names "${section}")
  list(APPEND listed ${names})
endforeach()

list(SORT exported)
list(REMOVE_DUPLICATES exported)
list(SORT listed)
set(unlisted ${exported})
list(REMOVE_ITEM unlisted ${listed})
set(missing ${listed})
list(REMOVE_ITEM missing ${exported})

list(LENGTH exported exported_count)
list(LENGTH listed listed_count)
if(unlisted OR missing)
  message("exported but not in the list: ${unlisted}")
  message("listed but not exported: ${missing}")
  message(FATAL_ERROR "the exported symbols differ from ${MAP}")
endif()
message(STATUS "${exported_count} exported symbols, exactly the ${listed_count} listed")
