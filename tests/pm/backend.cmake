# Backend tests: the headless screen, backend choice, the automation channel, and the SDL
# backend under Xvfb with real X input.
set(_backend_tests ${CMAKE_CURRENT_LIST_DIR}/backend)
find_package(nlohmann_json 3 REQUIRED)

add_executable(test_pm_headless ${_backend_tests}/test_headless.cpp)
target_link_libraries(test_pm_headless PRIVATE korvane_pm GTest::gtest_main)
gtest_discover_tests(test_pm_headless DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60)

add_executable(test_pm_automation_parts
  ${_backend_tests}/test_keys.cpp
  ${_backend_tests}/test_automation_request.cpp
  ${_backend_tests}/test_automation_server.cpp)
target_include_directories(test_pm_automation_parts PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../..)
target_link_libraries(test_pm_automation_parts PRIVATE korvane_pm nlohmann_json::nlohmann_json GTest::gtest_main)
gtest_discover_tests(test_pm_automation_parts DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60)

# The SDL backend against a private Xvfb with xdotool input; skips itself without them.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_executable(test_pm_sdl ${_backend_tests}/test_sdl.cpp)
target_include_directories(test_pm_sdl PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../..)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)   # to send what a window manager would
target_link_libraries(test_pm_sdl PRIVATE korvane_pm PkgConfig::SDL2 PkgConfig::X11 GTest::gtest_main)
# Tests on an X display run alone: a loaded machine makes window-manager timing unreliable.
gtest_discover_tests(test_pm_sdl DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)

# The automation channel end to end: a probe program started headless (and under Xvfb with
# the SDL backend), driven through its socket.
add_executable(korvane_automation_probe ${_backend_tests}/automation_probe.cpp)
target_link_libraries(korvane_automation_probe PRIVATE korvane_pm)
add_executable(test_pm_automation ${_backend_tests}/test_automation.cpp)
target_include_directories(test_pm_automation PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../..)
target_link_libraries(test_pm_automation PRIVATE korvane_pm nlohmann_json::nlohmann_json GTest::gtest_main)
target_compile_definitions(test_pm_automation PRIVATE KORVANE_PROBE="$<TARGET_FILE:korvane_automation_probe>")
add_dependencies(test_pm_automation korvane_automation_probe)
gtest_discover_tests(test_pm_automation DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)

# The demo driven end to end, when the demo is part of the build.
if(TARGET korvane-pmdemo)
  add_executable(test_pm_demo_e2e ${_backend_tests}/test_demo_e2e.cpp)
  target_include_directories(test_pm_demo_e2e PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../..)
  target_link_libraries(test_pm_demo_e2e PRIVATE nlohmann_json::nlohmann_json Threads::Threads GTest::gtest_main)
  target_compile_definitions(test_pm_demo_e2e PRIVATE KORVANE_DEMO="$<TARGET_FILE:korvane-pmdemo>")
  add_dependencies(test_pm_demo_e2e korvane-pmdemo)
  gtest_discover_tests(test_pm_demo_e2e DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
endif()
