# CPack reads this once per package kind. A Debian package belongs in /usr,
# where dpkg's triggers refresh the file-type and desktop-entry caches; the
# tarball is unpacked by hand and so stays in /usr/local.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALL_PREFIX /usr)
endif()
