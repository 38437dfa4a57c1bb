# Dialogs, message boxes, resources and dialog units; everything runs on the headless desktop.
add_executable(test_pm_dialogs
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/test_geometry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/test_dialogs.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/test_messagebox.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/test_filedlg.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/test_fontdlg.cpp)
target_link_libraries(test_pm_dialogs PRIVATE korvane_pm_test_fixture GTest::gtest_main)
gtest_discover_tests(test_pm_dialogs DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60
                     ENVIRONMENT KORVANE_BACKEND=headless)

# The screenshot test compares with the pictures in dialogs/ref; KORVANE_UPDATE_REFERENCES=1
# writes them anew.
add_executable(test_pm_dialog_screenshots
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/test_screenshot.cpp)
target_link_libraries(test_pm_dialog_screenshots PRIVATE korvane_pm_test_fixture GTest::gtest_main)
target_compile_definitions(test_pm_dialog_screenshots PRIVATE
  KV_REFERENCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/dialogs/ref")
gtest_discover_tests(test_pm_dialog_screenshots DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60
                     ENVIRONMENT KORVANE_BACKEND=headless)

# The demo program driven through its automation channel.
find_package(nlohmann_json 3 REQUIRED)
add_executable(test_pm_demo ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/test_demo.cpp)
target_include_directories(test_pm_demo PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../..)
target_link_libraries(test_pm_demo PRIVATE korvane_pm nlohmann_json::nlohmann_json GTest::gtest_main)
target_compile_definitions(test_pm_demo PRIVATE KV_DEMO="$<TARGET_FILE:korvane-pmdemo>")
add_dependencies(test_pm_demo korvane-pmdemo)
gtest_discover_tests(test_pm_demo DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
