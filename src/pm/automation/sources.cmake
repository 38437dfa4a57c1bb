# Sources of the automation channel, which sits beside the backends and reaches the core through
# its internal interface.
list(APPEND KORVANE_PM_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/automation/automation.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/automation/automation_request.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/automation/automation_server.cpp
)
