# Backend tests: the headless screen, backend choice, the automation channel, and the SDL
# backend under Xvfb with real X input.
set(_backend_tests ${CMAKE_CURRENT_SOURCE_DIR}/backend)

add_executable(test_pm_headless ${_backend_tests}/test_headless.cpp)
target_link_libraries(test_pm_headless PRIVATE korvane_pm GTest::gtest_main)
gtest_discover_tests(test_pm_headless DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60)
