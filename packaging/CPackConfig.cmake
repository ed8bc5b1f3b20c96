# Release packaging: the Debian package (cpack -G DEB). The Windows zip is made by
# scripts/package-windows.sh from a Windows build.
if(WIN32)
  return()
endif()

set(TARVIMEK_PACKAGE_MAINTAINER "Tarvimek developers <tarvimek@example.org>"
    CACHE STRING "Maintainer named in the Debian package and its changelog")

# A native Debian package carries its changelog, compressed, in its doc folder.
find_program(TARVIMEK_GZIP gzip REQUIRED)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in packaging/changelog @ONLY)
add_custom_command(
  OUTPUT packaging/changelog.gz
  COMMAND ${TARVIMEK_GZIP} -9nc packaging/changelog > packaging/changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(tarvimek_package_changelog ALL
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The licence, in Debian's machine-readable copyright format.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvimek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tarvimek developers")
set(CPACK_PACKAGE_CONTACT "${TARVIMEK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cabrillo contest log to ADIF converter")
if(TARVIMEK_BUILD_GUI)
  set(tarvimek_programs "a small window program, tarvimek, and a command-line
converter, tarvimek-convert, for scripts and batch work")
else()
  set(tarvimek_programs "the command-line converter tarvimek-convert, for scripts
and batch work")
endif()
# CPack indents these lines and turns the empty one into the paragraph mark.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Tarvimek converts an amateur-radio contest log in the Cabrillo format into
an ADIF document that logbooks and award programs can import. Every contact
line of the log becomes one ADIF record with the date, time, frequency, mode,
the other station's call and both signal reports; where the received exchange
holds a Russian district code, the record also carries the RDA district and
the STATE and CNTY fields derived from it.

This package holds ${tarvimek_programs}.")
if(TARVIMEK_PAGE)
  string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "

It also holds a page for the web browser that reads the logs of any logger
by their fields, in the contest's exchange, shows the records and the lines
it cannot read, and writes the ADIF documents, offline.")
  # The page's desktop entry opens it in the default browser.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS xdg-utils)
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARVIMEK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The dependencies come from the binaries (dpkg-shlibdeps); Qt's X11 and offscreen display
# plugins ship in libqt6gui6, which the window program links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
