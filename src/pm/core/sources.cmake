# Sources of the core area.
foreach(_core_file classes defproc focus input paint position presparam queue rect windows words)
  list(APPEND KORVANE_PM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/core/${_core_file}.cpp)
endforeach()

# The standard classes' installers: every KORVANE_CLASS_INSTALLER(Name) in the library's other
# sources becomes a call in core/classes.cpp, so that the control files stay in the link
# (nothing else refers to them) and are registered at start-up. The scan runs once every area
# has listed its sources (deferred to the end of this directory), and looks only at files that
# are built; editing any of them runs it again.
function(korvane_core_scan_installers)
  set(_installers "")
  set(_backend_found OFF)
  foreach(_f ${KORVANE_PM_SOURCES})
    if(_f MATCHES "/core/" OR NOT EXISTS ${_f})
      continue()
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_f})
    file(STRINGS ${_f} _lines REGEX "^[ \t]*KORVANE_CLASS_INSTALLER\\([A-Za-z0-9_]+\\)")
    foreach(_l ${_lines})
      string(REGEX REPLACE "^[ \t]*KORVANE_CLASS_INSTALLER\\(([A-Za-z0-9_]+)\\).*" "\\1" _name "${_l}")
      string(APPEND _installers "KORVANE_INSTALLER(${_name})\n")
    endforeach()
    # CreateBackend comes from the backend area; without it core runs without a display.
    if(_f MATCHES "/backend/")
      file(STRINGS ${_f} _lines REGEX "CreateBackend\\(\\)[ \t]*\\{")
      if(_lines)
        set(_backend_found ON)
      endif()
    endif()
  endforeach()
  set(_inc ${CMAKE_CURRENT_BINARY_DIR}/core_generated/core_installers.inc)
  set(_old "")
  if(EXISTS ${_inc})
    file(READ ${_inc} _old)
  endif()
  if(NOT _old STREQUAL _installers)
    file(WRITE ${_inc} "${_installers}")
  endif()
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/core/classes.cpp PROPERTIES
    INCLUDE_DIRECTORIES ${CMAKE_CURRENT_BINARY_DIR}/core_generated)
  if(_backend_found)
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/core/input.cpp PROPERTIES
      COMPILE_DEFINITIONS KORVANE_HAVE_BACKEND)
  endif()
endfunction()
cmake_language(DEFER CALL korvane_core_scan_installers)
