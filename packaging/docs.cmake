# The documents that go with the native packages, made at configure time
# from the tree's own: the Debian copyright file from LICENSE, the changelog
# from CHANGELOG.md in Debian's format, and the manual page. Compressed with
# gzip -n, which leaves out the time and the name, as Debian's tools do.
# Expects KOVRA_MAINTAINER ("Name <address>").
set(docs ${CMAKE_CURRENT_BINARY_DIR}/docs)
file(MAKE_DIRECTORY ${docs})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${CMAKE_CURRENT_LIST_DIR}/kovra_config.1)

# Debian's machine-readable copyright format; the licence text is LICENSE's
# below its title and copyright line, each line indented and blank lines as
# " .".
function(kovra_write_copyright out)
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE lines)
  list(POP_FRONT lines title)
  set(text "")
  set(started OFF)
  foreach(line IN LISTS lines)
    if(NOT started)
      if(line MATCHES "^Copyright" OR line STREQUAL "")
        continue()
      endif()
      set(started ON)
    endif()
    if(line STREQUAL "")
      string(APPEND text " .\n")
    else()
      string(APPEND text " ${line}\n")
    endif()
  endforeach()
  file(WRITE ${out}
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: KOVRA Config\n"
    "Upstream-Contact: ${KOVRA_MAINTAINER}\n"
    "\n"
    "Files: *\n"
    "Copyright: 2026 The KOVRA Config developers\n"
    "License: Expat\n"
    "Comment: The ${title}, the file LICENSE of the source tree.\n"
    "\n"
    "License: Expat\n"
    "${text}")
endfunction()

# Appends `item`, one change, to `text_variable` as a star and lines of at
# most 80 columns, as Debian's changelog wants them.
function(kovra_append_changelog_item text_variable item)
  string(REGEX REPLACE "[ ]+" ";" words "${item}")
  set(text "${${text_variable}}")
  set(line "  *")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(length GREATER 80 AND NOT line MATCHES "^ +\\*?$")
      string(APPEND text "${line}\n")
      set(line "   ")
    endif()
    string(APPEND line " ${word}")
  endforeach()
  string(APPEND text "${line}\n")
  set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()

# Each "## VERSION - YYYY-MM-DD" of CHANGELOG.md is one entry; each "- " item
# one star, its indented lines going on below it. The "### Added"-style
# headings inside a release only group its items; Unreleased is no entry.
function(kovra_write_debian_changelog out)
  # Semicolons and brackets would split or join CMake's list items: they
  # travel as control characters and come back at the end.
  file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md content)
  string(ASCII 1 semicolon)
  string(ASCII 2 open)
  string(ASCII 3 close)
  string(REPLACE ";" "${semicolon}" content "${content}")
  string(REPLACE "[" "${open}" content "${content}")
  string(REPLACE "]" "${close}" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(text "")
  set(trailer "")
  set(item "")
  set(in_release OFF)
  foreach(line IN LISTS lines)
    if(NOT item STREQUAL "" AND NOT (in_release AND line MATCHES "^  +[^ ]"))
      kovra_append_changelog_item(text "${item}")
      set(item "")
    endif()
    if(line MATCHES "^## ([^ ]+) - ([0-9]+-[0-9]+-[0-9]+)$")
      set(version ${CMAKE_MATCH_1})
      execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_2}"
        OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      string(APPEND text "${trailer}${CPACK_PACKAGE_NAME} (${version}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${KOVRA_MAINTAINER}  ${date}\n\n")
      set(in_release ON)
    elseif(line MATCHES "^## ")
      set(in_release OFF)
    elseif(in_release AND line MATCHES "^- (.*)")
      set(item "${CMAKE_MATCH_1}")
    elseif(in_release AND NOT item STREQUAL "" AND line MATCHES "^  +(.*)")
      string(APPEND item " ${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(NOT item STREQUAL "")
    kovra_append_changelog_item(text "${item}")
  endif()
  if(trailer STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md holds no release (## VERSION - YYYY-MM-DD)")
  endif()
  if(NOT text MATCHES "^${CPACK_PACKAGE_NAME} \\(${PROJECT_VERSION}\\)")
    message(FATAL_ERROR "CHANGELOG.md: the newest release is not ${PROJECT_VERSION}")
  endif()
  set(text "${text}${trailer}")
  string(REPLACE "${semicolon}" ";" text "${text}")
  string(REPLACE "${open}" "[" text "${text}")
  string(REPLACE "${close}" "]" text "${text}")
  file(WRITE ${out} "${text}")
endfunction()

function(kovra_gzip in out)
  execute_process(COMMAND gzip -9 -n -c INPUT_FILE ${in} OUTPUT_FILE ${out}
    COMMAND_ERROR_IS_FATAL ANY)
endfunction()

kovra_write_copyright(${docs}/copyright)
kovra_write_debian_changelog(${docs}/changelog)
kovra_gzip(${docs}/changelog ${docs}/changelog.gz)
kovra_gzip(${CMAKE_CURRENT_LIST_DIR}/kovra_config.1 ${docs}/kovra_config.1.gz)

install(FILES ${docs}/copyright ${docs}/changelog.gz DESTINATION share/doc/${CPACK_PACKAGE_NAME})
install(FILES ${docs}/kovra_config.1.gz DESTINATION share/man/man1)

# The manual page's names, paths and switches stay whole at every width.
if(KOVRA_BUILD_TESTS AND NOT WIN32)
  find_program(KOVRA_MAN man)
  if(KOVRA_MAN)
    add_test(NAME lint.manpage
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/tests/manpage_test.sh
                     ${CMAKE_CURRENT_LIST_DIR}/kovra_config.1)
    set_tests_properties(lint.manpage PROPERTIES LABELS lint)
  else()
    message(STATUS "No man: the manual page's test is skipped")
  endif()
endif()
