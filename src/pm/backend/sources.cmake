# Sources of the backend area: list(APPEND KORVANE_PM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/backend/file.cpp)
list(APPEND KORVANE_PM_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/backend/create.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/backend/keys.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/backend/headless/headless.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/backend/sdl/sdl_backend.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/backend/sdl/sdl_keys.cpp
)
