# CPack reads this once per package kind. A Debian package belongs in /usr,
# where dpkg's triggers refresh the file-type and desktop-entry caches; the
# tarball is unpacked by hand and so stays in /usr/local.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALL_PREFIX /usr)
endif()

# Every file of both packages takes the time of the last commit.
if(CPACK_KOVRA_SOURCE_DATE_EPOCH AND NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_KOVRA_SOURCE_DATE_EPOCH}")
endif()

# The .deb's Depends, from the libraries that the program and its ui module
# link, the way CPack's own dpkg-shlibdeps run finds them. The package then
# has no maintainer scripts at all: dpkg's triggers do what they would do.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_KOVRA_ELF_FILES)
  file(STRINGS "${CPACK_KOVRA_ELF_FILES}" elf_files)
  set(work "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/kovra-shlibdeps")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}/debian")
  file(WRITE "${work}/debian/control" "")
  execute_process(COMMAND dpkg-shlibdeps -O ${elf_files}
    WORKING_DIRECTORY "${work}"
    OUTPUT_VARIABLE shlibs OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR NOT shlibs MATCHES "^shlibs:Depends=(.+)")
    message(FATAL_ERROR "dpkg-shlibdeps failed: ${errors}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
  file(REMOVE_RECURSE "${work}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
endif()
