# Sources of the controls area: list(APPEND KORVANE_PM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/controls/file.cpp)
