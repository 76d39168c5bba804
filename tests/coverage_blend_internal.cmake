# Coverage blended straight into destinations is internal to the library:
# its test links the internal library and compares, for every 32-bit
# layout, with the scratch surface and SDL's own blit.
add_executable(coverage_blend_internal ${CMAKE_CURRENT_LIST_DIR}/coverage_blend_internal.cpp)
target_link_libraries(coverage_blend_internal PRIVATE vellix_internal GTest::gtest_main)
target_compile_options(coverage_blend_internal PRIVATE ${VELLIX_WARNINGS})
gtest_discover_tests(coverage_blend_internal
  PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
  DISCOVERY_TIMEOUT 60)
