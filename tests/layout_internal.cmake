# The passes of prepared-text layout (shaping, bidi, script runs, break
# opportunities, segmentation) are internal to the library, so their tests
# link the internal library and include its headers.  The shaping oracle runs
# HarfBuzz's own hb-shape command (Debian's libharfbuzz-bin) for the same
# font, size and text.
find_program(VELLIX_HB_SHAPE hb-shape)
if(NOT VELLIX_HB_SHAPE)
  message(WARNING "hb-shape not found (libharfbuzz-bin): the shaping oracle test will fail")
  set(VELLIX_HB_SHAPE hb-shape)
endif()
add_executable(layout_internal
  ${CMAKE_CURRENT_LIST_DIR}/shaper_internal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bidi_internal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_runs_internal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/segmentation_internal.cpp)
target_link_libraries(layout_internal PRIVATE vellix_internal_test_support GTest::gtest_main)
target_compile_definitions(layout_internal PRIVATE VELLIX_HB_SHAPE="${VELLIX_HB_SHAPE}")
gtest_discover_tests(layout_internal
  PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
  DISCOVERY_TIMEOUT 60)
