# Sources of the gfx area: surfaces, regions, presentation spaces, the rasteriser, fonts, text
# and PNG files.
list(APPEND KORVANE_PM_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/gfx/cells.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gfx/colour.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gfx/font.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gfx/gpi.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gfx/png.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gfx/presspace.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gfx/region.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gfx/shaping.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gfx/surface.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gfx/text.cpp)
