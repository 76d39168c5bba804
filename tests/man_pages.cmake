# The manual pages in docs/man are what scripts/man-pages makes from
# include/vellix.h: one for every declared call, variable, record and
# callback type, none for a name the header doesn't declare, each with the
# header's current comment.  And the check must catch a page gone missing
# and a page of nothing: a copy of the pages with one removed and one of a
# name not in the header must fail it, naming both.
if(CMAKE_SCRIPT_MODE_FILE)
  # cmake -DPYTHON=... -DSCRIPT=... -DPAGES=... -DWORK=... -P man_pages.cmake
  file(REMOVE_RECURSE "${WORK}")
  file(COPY "${PAGES}/" DESTINATION "${WORK}")
  file(REMOVE "${WORK}/VellixTextDraw.3")
  file(WRITE "${WORK}/VellixNoSuchCall.3" ".TH VellixNoSuchCall 3\n")
  execute_process(COMMAND "${PYTHON}" "${SCRIPT}" --check "${WORK}" RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 1 OR NOT errors MATCHES "VellixTextDraw is declared in include/vellix.h but has no page"
     OR NOT errors MATCHES "VellixNoSuchCall.3 is the page of VellixNoSuchCall, which include/vellix.h doesn't")
    message(FATAL_ERROR "a missing and a stray page passed the check (${result}):\n${output}${errors}")
  endif()
  return()
endif()

find_program(VELLIX_PYTHON3 python3 REQUIRED)
add_test(NAME man_pages_match_header
         COMMAND ${VELLIX_PYTHON3} ${PROJECT_SOURCE_DIR}/scripts/man-pages --check)
add_test(NAME man_pages_check_catches_missing_and_stray
         COMMAND ${CMAKE_COMMAND} -DPYTHON=${VELLIX_PYTHON3}
                 -DSCRIPT=${PROJECT_SOURCE_DIR}/scripts/man-pages
                 -DPAGES=${PROJECT_SOURCE_DIR}/docs/man
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/man-pages-check
                 -P ${CMAKE_CURRENT_LIST_FILE})
