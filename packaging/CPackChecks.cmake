# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE): a Debian
# package must not carry its own copies of system libraries, nor need the
# sanitizers' run-time libraries.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(CPACK_LV_STATIC_CLI)
    message(FATAL_ERROR "No Debian package from a build with LV_STATIC_CLI=ON: "
      "Debian wants programs linked with the shared system libraries (scripts/build-deb.sh).")
  endif()
  if(CPACK_LV_SANITIZE)
    message(FATAL_ERROR "No Debian package from a build with LV_SANITIZE=ON (scripts/build-deb.sh).")
  endif()
endif()
