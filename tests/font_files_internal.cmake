# The face cache's fonts held in memory: how many files it holds is internal
# to the library, so the test links the internal library.
add_executable(font_files_internal ${CMAKE_CURRENT_LIST_DIR}/font_files_internal.cpp)
target_link_libraries(font_files_internal PRIVATE vellix_internal_test_support GTest::gtest_main)
gtest_discover_tests(font_files_internal
  PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
  DISCOVERY_TIMEOUT 60)
