# Profile services (Prf*) over the platform's profile file, on scratch directories.
add_executable(test_pm_profile ${CMAKE_CURRENT_SOURCE_DIR}/profile/test_profile.cpp)
target_link_libraries(test_pm_profile PRIVATE korvane_pm GTest::gtest_main)
gtest_discover_tests(test_pm_profile DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60)
