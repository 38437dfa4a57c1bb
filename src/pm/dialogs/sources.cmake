# Sources of the dialogs area: list(APPEND KORVANE_PM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/file.cpp)
