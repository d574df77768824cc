# Run by CPack after it made a package (CPACK_POST_BUILD_SCRIPTS). The
# tarball is unpacked by hand into /, so it holds no entries of its own for
# folders that are not its own (usr, usr/local, usr/local/share...): tar
# would otherwise give them the package's times and modes. It is remade from
# CPack's, as files and the one folder of its own, with the same times,
# owners and order on every build.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  set(work "${package}.unpacked")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  execute_process(COMMAND tar -xpzf "${package}" -C "${work}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND tar -tzf "${package}"
    OUTPUT_VARIABLE entries OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" entries "${entries}")
  set(kept "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\\./" "" entry "${entry}")
    if(entry MATCHES "/$")
      # The package's own folders stay, so that a removal can find them.
      if(entry MATCHES "/(lib/kovra|share/doc/kovra-config)/$")
        list(APPEND kept "${entry}")
      endif()
    elseif(NOT entry STREQUAL "")
      list(APPEND kept "${entry}")
    endif()
  endforeach()
  list(SORT kept)
  string(REPLACE ";" "\n" list_text "${kept}")
  file(WRITE "${work}.list" "${list_text}\n")
  set(time_options "")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(time_options "--mtime=@$ENV{SOURCE_DATE_EPOCH}" --clamp-mtime)
  endif()
  execute_process(
    COMMAND tar --format=gnu --no-recursion --owner=0 --group=0 --numeric-owner ${time_options}
            -C "${work}" -T "${work}.list" -cf -
    COMMAND gzip -9 -n
    OUTPUT_FILE "${package}.new" COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME "${package}.new" "${package}")
  file(REMOVE_RECURSE "${work}" "${work}.list")
endforeach()
