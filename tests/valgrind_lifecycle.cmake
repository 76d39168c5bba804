# Leak check of the whole lifecycle: lifecycle_test runs under valgrind
# memcheck, when it is installed, and fails on any invalid access and on any
# byte definitely or indirectly lost.
find_program(VELLIX_VALGRIND valgrind)
if(VELLIX_VALGRIND AND TARGET lifecycle_test AND NOT CMAKE_CROSSCOMPILING)
  set(VELLIX_LIFECYCLE_VALGRIND_ARGS --leak-check=full --errors-for-leak-kinds=definite,indirect
      --show-leak-kinds=definite,indirect --error-exitcode=1 --quiet)
  # Only what SDL or FreeType themselves leave behind may be suppressed,
  # each with a comment saying what it is, in valgrind.supp.
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/valgrind.supp)
    list(APPEND VELLIX_LIFECYCLE_VALGRIND_ARGS --suppressions=${CMAKE_CURRENT_SOURCE_DIR}/valgrind.supp)
  endif()
  add_test(NAME valgrind.lifecycle_test
           COMMAND ${VELLIX_VALGRIND} ${VELLIX_LIFECYCLE_VALGRIND_ARGS} $<TARGET_FILE:lifecycle_test>)
  set_tests_properties(valgrind.lifecycle_test PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
    LABELS valgrind
    TIMEOUT 600)
endif()
