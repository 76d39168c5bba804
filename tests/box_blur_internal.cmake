# The shadow's blur is internal to the library, so its test links the
# internal library and includes its header.
add_executable(box_blur_internal ${CMAKE_CURRENT_LIST_DIR}/box_blur_internal.cpp)
target_link_libraries(box_blur_internal PRIVATE vellix_internal GTest::gtest_main)
target_compile_options(box_blur_internal PRIVATE ${VELLIX_WARNINGS})
gtest_discover_tests(box_blur_internal DISCOVERY_TIMEOUT 60)
