# WinStartApp on the platform's starter, with real child processes.
add_executable(test_pm_starter ${CMAKE_CURRENT_SOURCE_DIR}/starter/test_startapp.cpp)
target_link_libraries(test_pm_starter PRIVATE korvane_pm GTest::gtest_main)
gtest_discover_tests(test_pm_starter DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60
                     ENVIRONMENT KORVANE_BACKEND=headless)
