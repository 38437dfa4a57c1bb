# Sources of the controls area: list(APPEND KORVANE_PM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/controls/file.cpp)
# Static, buttons, entry fields, scroll bars, list boxes, combination boxes, spin buttons.
list(APPEND KORVANE_PM_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/ctlcommon.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/static.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/button.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/entryfield.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/scrollbar.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/listbox.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/combobox.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/spinbutton.cpp)
list(APPEND KORVANE_PM_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/frame.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/framebuttons.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/titlebar.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/menu.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/menumode.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/slider.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls/notebook.cpp)
