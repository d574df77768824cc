# Runs at install time (install(CODE) includes it), because the entries name
# the program by its installed path: a file manager then starts it whatever
# the user's PATH holds, and `cmake --install --prefix DIR` stays right.
set(bindir "${CMAKE_INSTALL_PREFIX}/bin")
if(NOT IS_ABSOLUTE "${bindir}")
  get_filename_component(bindir "${bindir}" ABSOLUTE)
endif()

# Exec= quoting of the desktop entry format: inside double quotes a backslash,
# double quote, backquote and dollar sign take a backslash; a literal percent
# sign is doubled; then the value as a whole escapes its backslashes again.
set(arg "${bindir}/kovra_config")
string(REPLACE "\\" "\\\\" arg "${arg}")
string(REPLACE "\"" "\\\"" arg "${arg}")
string(REPLACE "`" "\\`" arg "${arg}")
string(REPLACE "$" "\\$" arg "${arg}")
string(REPLACE "%" "%%" arg "${arg}")
string(REPLACE "\\" "\\\\" arg "${arg}")
set(KOVRA_EXEC "\"${arg}\"")

set(applications "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications")
foreach(entry kovra_config kovra_config-dialog)
  message(STATUS "Installing: ${applications}/${entry}.desktop")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/${entry}.desktop.in"
                 "${applications}/${entry}.desktop" @ONLY)
endforeach()

# A package's own tools (dpkg triggers, the packager) refresh the caches; a
# direct install into a prefix refreshes them here, so that a double-click
# works at once. Missing tools only leave the caches for the next login.
if("$ENV{DESTDIR}" STREQUAL "")
  find_program(update_mime update-mime-database)
  find_program(update_desktop update-desktop-database)
  if(update_mime)
    execute_process(COMMAND "${update_mime}" "${CMAKE_INSTALL_PREFIX}/share/mime")
  endif()
  if(update_desktop)
    execute_process(COMMAND "${update_desktop}" "${applications}")
  endif()
endif()
