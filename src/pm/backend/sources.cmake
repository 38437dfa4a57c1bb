# Sources of the backend area: list(APPEND KORVANE_PM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/backend/file.cpp)
