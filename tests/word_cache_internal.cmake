# Shaping through the word caches is compared with shaping every span whole
# through the whole of prepared-text creation; the switch between the two
# is internal to the library, so the test links the internal library.
add_executable(word_cache_internal ${CMAKE_CURRENT_LIST_DIR}/word_cache_internal.cpp)
target_link_libraries(word_cache_internal PRIVATE vellix_internal_test_support GTest::gtest_main)
gtest_discover_tests(word_cache_internal
  PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
  DISCOVERY_TIMEOUT 60)
