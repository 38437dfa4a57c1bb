# Sources of the gfx area: list(APPEND KORVANE_PM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gfx/file.cpp)
