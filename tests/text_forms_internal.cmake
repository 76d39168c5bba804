# The text conversions are internal to the library, so their test is built
# from their source instead of linking libvellix.
add_executable(text_forms_internal
  ${CMAKE_CURRENT_LIST_DIR}/text_forms_internal.cpp
  ${PROJECT_SOURCE_DIR}/src/core/text_forms.cpp)
target_include_directories(text_forms_internal PRIVATE
  ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(text_forms_internal PRIVATE GTest::gtest_main PkgConfig::SDL PkgConfig::FREETYPE)
target_compile_options(text_forms_internal PRIVATE ${VELLIX_WARNINGS})
gtest_discover_tests(text_forms_internal DISCOVERY_TIMEOUT 60)
