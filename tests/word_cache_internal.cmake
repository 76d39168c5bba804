# Shaping through the word caches is compared with shaping every span whole
# through the whole of prepared-text creation, and the switch between the
# two is internal to the library: the test is built from the library's own
# sources, beside the test helpers, without linking libvellix.
get_target_property(VELLIX_LIBRARY_SOURCES vellix SOURCES)
list(TRANSFORM VELLIX_LIBRARY_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/)
add_executable(word_cache_internal
  ${CMAKE_CURRENT_LIST_DIR}/word_cache_internal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/test_support.cpp
  ${VELLIX_LIBRARY_SOURCES})
target_include_directories(word_cache_internal PRIVATE
  ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src
  ${CMAKE_CURRENT_LIST_DIR}/support ${CMAKE_CURRENT_LIST_DIR}/fonts)
target_compile_definitions(word_cache_internal PRIVATE VELLIX_BUILDING_LIBRARY
  VELLIX_VERSION_MAJOR_BUILT=${PROJECT_VERSION_MAJOR}
  VELLIX_VERSION_MINOR_BUILT=${PROJECT_VERSION_MINOR}
  VELLIX_VERSION_PATCH_BUILT=${PROJECT_VERSION_PATCH}
  VELLIX_TEST_FONT_DIR="${VELLIX_TEST_FONT_DIR}"
  VELLIX_DEJAVU_SANS="${VELLIX_DEJAVU_SANS}"
  VELLIX_WQY_ZENHEI="${VELLIX_WQY_ZENHEI}")
target_link_libraries(word_cache_internal PRIVATE GTest::gtest_main PkgConfig::SDL PkgConfig::FREETYPE
                      PkgConfig::HARFBUZZ PkgConfig::FRIBIDI PkgConfig::UNIBREAK PkgConfig::ICU)
target_compile_options(word_cache_internal PRIVATE ${VELLIX_WARNINGS})
# The library's sources are checked (clang-tidy) as the library compiles
# them, not as this test does.
set_target_properties(word_cache_internal PROPERTIES EXPORT_COMPILE_COMMANDS OFF)
gtest_discover_tests(word_cache_internal
  PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
  DISCOVERY_TIMEOUT 60)
