# Graphics tests: everything draws into memory surfaces through presentation spaces made
# directly, so they need neither the window core nor a backend.
file(GLOB _gfx_test_sources ${CMAKE_CURRENT_SOURCE_DIR}/gfx/*.cpp)
add_executable(korvane_pm_gfx_tests ${_gfx_test_sources})
target_link_libraries(korvane_pm_gfx_tests PRIVATE korvane_pm GTest::gtest_main)
target_include_directories(korvane_pm_gfx_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/gfx)
gtest_discover_tests(korvane_pm_gfx_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60)
# Reference pictures live beside the tests; KORVANE_UPDATE_REFERENCES=1 rewrites them.
target_compile_definitions(korvane_pm_gfx_tests PRIVATE
                           KORVANE_GFX_REFERENCES="${CMAKE_CURRENT_SOURCE_DIR}/gfx/reference")
