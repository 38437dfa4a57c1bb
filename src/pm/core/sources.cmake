# Sources of the core area: list(APPEND KORVANE_PM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/core/file.cpp)
