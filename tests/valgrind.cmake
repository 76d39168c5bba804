# Leak check: the shut-down, face cache and prepared-text programs run under
# valgrind, when it is installed.  They start and stop the library
# repeatedly, draw, cache thousands of glyphs, take every failed-open path
# and make, refuse and free prepared texts, so a face entry, glyph, stream,
# data source, history record or prepared text left behind shows as a
# definite or indirect leak and fails the test, as does any invalid read or
# write.
find_program(VELLIX_VALGRIND valgrind)
if(CMAKE_CROSSCOMPILING)
  vellix_skip_tests("valgrind.*" "valgrind is the build machine's and can't run the programs of another architecture")
elseif(VELLIX_VALGRIND)
  set(VELLIX_VALGRIND_ARGS --leak-check=full --errors-for-leak-kinds=definite,indirect
      --error-exitcode=1 --quiet)
  # Only what SDL or FreeType themselves leave behind belongs here.
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/valgrind.supp)
    list(APPEND VELLIX_VALGRIND_ARGS --suppressions=${CMAKE_CURRENT_SOURCE_DIR}/valgrind.supp)
  endif()
  foreach(program IN ITEMS shutdown_test face_cache_test layout_test layout_contract_test)
    if(TARGET ${program})
      add_test(NAME valgrind.${program}
               COMMAND ${VELLIX_VALGRIND} ${VELLIX_VALGRIND_ARGS} $<TARGET_FILE:${program}>)
      set_tests_properties(valgrind.${program} PROPERTIES
        ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
        LABELS valgrind
        TIMEOUT 600)
    endif()
  endforeach()
endif()
