# Font key digests are internal to the library, so their test links the
# internal library and includes its headers.
add_executable(font_keys_internal ${CMAKE_CURRENT_LIST_DIR}/font_keys_internal.cpp)
target_link_libraries(font_keys_internal PRIVATE vellix_internal GTest::gtest_main)
target_compile_options(font_keys_internal PRIVATE ${VELLIX_WARNINGS})
gtest_discover_tests(font_keys_internal DISCOVERY_TIMEOUT 60)
