# The text conversions are internal to the library, so their test links the
# internal library and includes its headers.
add_executable(text_forms_internal ${CMAKE_CURRENT_LIST_DIR}/text_forms_internal.cpp)
target_link_libraries(text_forms_internal PRIVATE vellix_internal GTest::gtest_main)
target_compile_options(text_forms_internal PRIVATE ${VELLIX_WARNINGS})
gtest_discover_tests(text_forms_internal DISCOVERY_TIMEOUT 60)
