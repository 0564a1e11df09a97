# The Windows executable's own parts: built for the GUI subsystem (no console window opens),
# with the application manifest, a version block naming the port's installer and its icon.
enable_language(RC)
include(FileVersion)

# Global: add_installer also runs from other folders (the tests).
set(RECOMP_WINDOWS_RESOURCES_DIR "${CMAKE_CURRENT_LIST_DIR}" CACHE INTERNAL "")

# A resource string: a double quote inside is doubled.
function(rc_string out text)
  string(REPLACE "\"" "\"\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# add_windows_resources(<target> <launcher manifest> <release name>)
function(add_windows_resources target manifest version)
  # The port's title names the installer; a manifest that does not decode names no port.
  file(READ "${manifest}" json)
  string(JSON title ERROR_VARIABLE json_error GET "${json}" title)
  if(json_error OR title STREQUAL "")
    set(title "recomp")
  endif()
  rc_string(title "${title}")
  set(RC_TARGET "${target}")
  set(RC_DESCRIPTION "${title} installer")
  file_version_numbers(RC_VERSION "${version}")
  rc_string(RC_PRODUCT_VERSION "${version}")
  rc_string(RC_COMPANY "${LAUNCHER_COMPANY}")
  rc_string(RC_COPYRIGHT "${LAUNCHER_COPYRIGHT}")
  string(REPLACE "." "," RC_VERSION_COMMAS "${RC_VERSION}")
  set(RC_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
  configure_file("${RECOMP_WINDOWS_RESOURCES_DIR}/installer.manifest.in" "${RC_MANIFEST}" @ONLY)
  set(RC_ICON "${RECOMP_ICON_DIR}/icon.ico")  # made by src/app/icon/Icon.cmake
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  configure_file("${RECOMP_WINDOWS_RESOURCES_DIR}/installer.rc.in" "${rc}" @ONLY)
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${RC_MANIFEST};${RC_ICON}")
  target_sources(${target} PRIVATE "${rc}")
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${manifest}")
endfunction()
