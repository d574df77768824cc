# Authenticode signing of the Windows files, with Debian's osslsigncode.
#
#   cmake -DKOVRA_SIGN_PKCS12=/path/to/key.p12 ...
#   KOVRA_SIGN_PASSWORD=... cmake --build ...
#
# The PKCS#12 file holds the certificate, its chain and the key; its password
# comes from the environment variable KOVRA_SIGN_PASSWORD at build time and is
# handed to osslsigncode through a pipe, never on a command line that a
# process list shows. Without KOVRA_SIGN_PKCS12 the build is unsigned.
#
# Whatever makes a Windows file signs it, once it is whole, with
#   COMMAND ${KOVRA_SIGN_COMMAND} <file>
# in its custom command (a command that does nothing in an unsigned build),
# or after the link of a target with kovra_sign_target(<target>).
# KOVRA_SIGN_SCRIPT is the signing script alone (empty when unsigned), for
# tools that run a command of their own (makensis's !finalize).
set(KOVRA_SIGN_PKCS12 "" CACHE FILEPATH
    "PKCS#12 file to sign the Windows files with (password in $KOVRA_SIGN_PASSWORD)")

if(KOVRA_SIGN_PKCS12)
  find_program(KOVRA_OSSLSIGNCODE osslsigncode REQUIRED)
  get_filename_component(pkcs12 "${KOVRA_SIGN_PKCS12}" ABSOLUTE)
  if(NOT EXISTS "${pkcs12}")
    message(FATAL_ERROR "KOVRA_SIGN_PKCS12: no file ${pkcs12}")
  endif()
  set(KOVRA_SIGN_SCRIPT "${PROJECT_BINARY_DIR}/kovra_sign.sh")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/sign.sh.in" "${KOVRA_SIGN_SCRIPT}" @ONLY)
  set(KOVRA_SIGN_COMMAND sh "${KOVRA_SIGN_SCRIPT}")
  if(NOT KOVRA_SIGN_QUIET)
    message(STATUS "Signing the Windows files with ${pkcs12}")
  endif()
else()
  set(KOVRA_SIGN_SCRIPT "")
  set(KOVRA_SIGN_COMMAND "${CMAKE_COMMAND}" -E true)
  if(NOT KOVRA_SIGN_QUIET)
    message(STATUS "Unsigned build: the Windows files are signed with -DKOVRA_SIGN_PKCS12=<file>")
  endif()
endif()

# Signs the target's file after each link; a new certificate relinks it.
function(kovra_sign_target target)
  if(NOT KOVRA_SIGN_PKCS12)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${KOVRA_SIGN_COMMAND} "$<TARGET_FILE:${target}>"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${KOVRA_SIGN_PKCS12}")
endfunction()
