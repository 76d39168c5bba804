# The passes of worked texts against their golden dumps in tests/layouts/
# (the dump is internal to the library).
add_executable(layout_dump_internal ${CMAKE_CURRENT_LIST_DIR}/layout_dump_internal.cpp)
target_link_libraries(layout_dump_internal PRIVATE vellix_internal_test_support GTest::gtest_main)
target_compile_definitions(layout_dump_internal PRIVATE
  VELLIX_LAYOUT_DIR="${CMAKE_CURRENT_LIST_DIR}/layouts")
gtest_discover_tests(layout_dump_internal
  PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
  DISCOVERY_TIMEOUT 60)
