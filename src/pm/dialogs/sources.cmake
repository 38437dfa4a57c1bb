# Sources of the dialogs area: dialogs from templates, message boxes, the standard file and
# font dialogs, resources, profiles and the application starter.
list(APPEND KORVANE_PM_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/defdlgproc.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/dialog.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/dialogunits.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/filedlg.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/fontdlg.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/messagebox.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/profile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/resources.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/startapp.cpp
)
