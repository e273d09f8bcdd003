# make package: a Debian package and a tar archive of what `cmake --install`
# puts in place.
set(CPACK_PACKAGE_NAME telefonszamla)
set(CPACK_PACKAGE_VENDOR "The telefonszamla authors")
set(CPACK_PACKAGE_CONTACT "The telefonszamla authors <telefonszamla@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "telephone bill from a call log, in Hungarian")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${TELEFONSZAMLA_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Another machine's package names that machine, as Debian calls it.
if(CMAKE_CROSSCOMPILING)
  set(debian_architectures aarch64 arm64 i686 i386 s390x s390x arm armhf riscv64 riscv64)
  list(FIND debian_architectures ${CMAKE_SYSTEM_PROCESSOR} found)
  if(found GREATER_EQUAL 0)
    math(EXPR found "${found} + 1")
    list(GET debian_architectures ${found} architecture)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${architecture})
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "telefonszamla asks for one phone number and says whether it is a mobile or
a landline number, asks for the start and end time of one call and prints
its billed minutes, reads the call log hivasok.txt, writes the minutes file
percek.txt and prints a summary with the amount due for peak-time calls.
It talks Hungarian, on a full-screen terminal console with its own line
editor, or with plain text on pipes.")
# A static program needs nothing; otherwise the libraries it was linked with.
if(NOT TELEFONSZAMLA_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# What Debian wants of every package's documentation: the copyright, and
# the changelog under its own name (man/CMakeLists.txt). They belong to the
# package alone, not to an installation under a prefix.
option(TELEFONSZAMLA_DEBIAN_FILES "Install the files of the Debian package" OFF)
if(TELEFONSZAMLA_DEBIAN_FILES)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT debian)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME telefonszamla
    COMPONENT debian)
endif()
# The tar archive is not a Debian package: it holds the rest alone.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/package_per_generator.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
  "if(CPACK_GENERATOR STREQUAL \"TGZ\")\n"
  "  set(CPACK_INSTALL_CMAKE_PROJECTS \"${CMAKE_BINARY_DIR};telefonszamla;Unspecified;/\")\n"
  "endif()\n")

include(CPack)
