# Every message of the library leaves it through src/core/messages.cpp: no
# other source of the library prints on standard output or standard error
# itself.  Usage: cmake -DSOURCE_DIR=<src> -P message_route.cmake
file(GLOB_RECURSE sources ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
set(printing "(^|[^A-Za-z0-9_])(printf|vprintf|fprintf|vfprintf|puts|fputs|putchar|fputc|putc|fwrite|perror|write) *\\(|std::(cout|cerr|clog)|(stdout|stderr)")
set(found "")
foreach(source IN LISTS sources)
  if(source MATCHES "/core/messages\\.(cpp|h)$")
    continue()
  endif()
  file(STRINGS ${source} lines REGEX "${printing}")
  foreach(line IN LISTS lines)
    # Comments may speak of printing.
    if(NOT line MATCHES "^ *//")
      string(APPEND found "  ${source}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "sources that print instead of going through core/messages:\n${found}")
endif()
