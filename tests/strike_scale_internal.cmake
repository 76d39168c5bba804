# The area averaging of colour strikes is internal to the library, so its
# test links the internal library and includes its headers.
add_executable(strike_scale_internal ${CMAKE_CURRENT_LIST_DIR}/strike_scale_internal.cpp)
target_link_libraries(strike_scale_internal PRIVATE vellix_internal_test_support GTest::gtest_main)
gtest_discover_tests(strike_scale_internal DISCOVERY_TIMEOUT 60)
