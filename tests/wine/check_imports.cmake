# Checks that a Windows program is a GUI program, Terminal Server aware, with
# the resources that the system looks for, and
# imports no DLL but the system's (the runtime is linked in statically, so
# the program runs from where it is copied to, alone), none that only the
# dialog or a box needs (they are loaded when it opens, so that a launch
# never maps them), and no ANSI function
# but the C runtime's start-up's own, which never sees a name or a text of
# the program's.
#   cmake -DOBJDUMP=... -DPROGRAM=... -P check_imports.cmake
set(system_dlls advapi32.dll kernel32.dll msvcrt.dll)
set(dialog_dlls comctl32.dll comdlg32.dll gdi32.dll shell32.dll user32.dll)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()
if(NOT headers MATCHES "Subsystem[ \t]+00000002")
  message(FATAL_ERROR "${PROGRAM} is not a GUI program")
endif()
# IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE
if(NOT headers MATCHES "DllCharacteristics[ \t]+0000([89a-fA-F])[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]")
  message(FATAL_ERROR "${PROGRAM} is not Terminal Server aware")
endif()
set(runtime_ansi GetModuleHandleA GetStartupInfoA LoadLibraryA)
string(REGEX MATCHALL "\n\t[0-9a-f]+[ \t]+[0-9]+[ \t]+[A-Za-z0-9_]+A\n" ansi "${headers}")
foreach(line ${ansi})
  string(REGEX REPLACE ".*[ \t]([A-Za-z0-9_]+A)\n" "\\1" function "${line}")
  list(FIND runtime_ansi "${function}" allowed)
  if(allowed EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} imports the ANSI function ${function}")
  endif()
endforeach()
# The resources: the copyright line, a 256 px image in the icon (stored as
# PNG) and the manifest's DPI and long-path entries.
file(STRINGS ${PROGRAM} copyright ENCODING UTF-16LE REGEX "^LegalCopyright$")
if(NOT copyright)
  message(FATAL_ERROR "${PROGRAM} has no LegalCopyright in its version information")
endif()
file(READ ${PROGRAM} program_hex HEX)
# A PNG's signature, then its IHDR chunk with the width and height 256.
if(NOT program_hex MATCHES "89504e470d0a1a0a0000000d494844520000010000000100")
  message(FATAL_ERROR "${PROGRAM} has no 256 px image in its icon")
endif()
file(STRINGS ${PROGRAM} manifest REGEX "PerMonitorV2|longPathAware>true|supportedOS Id=")
list(LENGTH manifest manifest_lines)
if(manifest_lines LESS 6)
  message(FATAL_ERROR "${PROGRAM}'s manifest lacks DPI awareness, long paths or supported OSes")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "no imports found in ${PROGRAM}")
endif()
foreach(line ${imports})
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" dll)
  list(FIND dialog_dlls "${dll}" dialog)
  if(NOT dialog EQUAL -1)
    message(FATAL_ERROR
      "${PROGRAM} imports ${dll}, which only the dialog or a box needs: a launch would map it")
  endif()
  list(FIND system_dlls "${dll}" known)
  if(known EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} imports ${dll}, which is not a system DLL")
  endif()
  message(STATUS "imports ${dll}")
endforeach()
