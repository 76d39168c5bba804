# The memo in front of the glyph cache is internal to the layout passes, so
# its test links the internal library and includes its header.
add_executable(glyph_memo_internal ${CMAKE_CURRENT_LIST_DIR}/glyph_memo_internal.cpp)
target_link_libraries(glyph_memo_internal PRIVATE vellix_internal_test_support GTest::gtest_main)
gtest_discover_tests(glyph_memo_internal
  PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
  DISCOVERY_TIMEOUT 60)
