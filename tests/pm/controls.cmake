# Tests of the standard controls.
# Static, buttons, entry fields, scroll bars, list boxes, combination boxes, spin buttons.
add_executable(pm_controls1_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/test_button.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/test_entryfield.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/test_listbox.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/test_spinbutton.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/test_combobox.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/test_static.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/test_scrollbar.cpp)
target_link_libraries(pm_controls1_tests PRIVATE korvane_pm_test_fixture GTest::gtest_main)
gtest_discover_tests(pm_controls1_tests TEST_PREFIX "pm_controls1." DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60)
# Frames, title bars, menus, the slider and the notebook.
add_executable(pm_controls2_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/test_foreign_text.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/test_frame.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/test_menu.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/test_slider.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/test_notebook.cpp)
target_link_libraries(pm_controls2_tests PRIVATE korvane_pm_test_fixture GTest::gtest_main)
gtest_discover_tests(pm_controls2_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60)
