# Tests of the window system's core: windows, queues, messages across threads, painting, input.
add_executable(pm_core_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/../support/fake_backend.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/test_windows.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/test_messages.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/test_threads.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/test_paint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/test_input.cpp)
target_link_libraries(pm_core_tests PRIVATE korvane_pm_test_fixture GTest::gtest_main)
gtest_discover_tests(pm_core_tests TEST_PREFIX "pm_core." DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60)
