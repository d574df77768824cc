# The Windows installer, build/packages/KOVRA_Config-<version>-setup.exe,
# made with NSIS from the Windows program that the cross build
# (kovra_windows, in tests/wine) makes, or one given with
# -DKOVRA_WINDOWS_EXE=. Included from packaging/CMakeLists.txt.
find_program(KOVRA_MAKENSIS makensis)
get_property(windows_exe GLOBAL PROPERTY KOVRA_WINDOWS_EXE)
if(NOT windows_exe)
  set(windows_exe "${KOVRA_WINDOWS_EXE}")
endif()
set(KOVRA_SETUP_EXE
    ${CMAKE_BINARY_DIR}/packages/KOVRA_Config-${PROJECT_VERSION}-setup.exe
    CACHE INTERNAL "The Windows installer")
if(NOT KOVRA_MAKENSIS OR NOT windows_exe)
  message(STATUS "No Windows installer: needs makensis and the Windows program")
  return()
endif()
# The Windows program's own icon, when the tree has one.
set(icon ${PROJECT_SOURCE_DIR}/src/platform/win32/kovra.ico)
if(EXISTS ${icon})
  set(icon_define -DICON=${icon})
else()
  set(icon "")
endif()
# makensis signs the uninstaller and the setup itself (!uninstfinalize and
# !finalize), when the build signs.
set(sign_define "")
if(KOVRA_SIGN_SCRIPT)
  set(sign_define -DSIGN=${KOVRA_SIGN_SCRIPT})
endif()

# kovra_setup(<output> <version>) makes the setup of `version` at `output`.
function(kovra_setup output version)
  get_filename_component(name ${output} NAME)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${KOVRA_MAKENSIS} -V2 -WX -DVERSION=${version} -DPROGRAM=${windows_exe}
            -DOUTFILE=${output} -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE ${icon_define}
            ${sign_define} ${CMAKE_CURRENT_SOURCE_DIR}/kovra_config.nsi
    DEPENDS kovra_config.nsi ${windows_exe} ${icon} ${PROJECT_SOURCE_DIR}/LICENSE
            ${KOVRA_SIGN_SCRIPT} ${KOVRA_SIGN_PKCS12}
    COMMENT "Making the Windows installer ${name}"
    VERBATIM)
endfunction()

kovra_setup(${KOVRA_SETUP_EXE} ${PROJECT_VERSION})
add_custom_target(windows_installer ALL DEPENDS ${KOVRA_SETUP_EXE})
add_dependencies(windows_packages windows_installer)
if(TARGET kovra_windows)
  add_dependencies(windows_installer kovra_windows)
endif()

# The installer's own Wine tests (tests/wine/installer_test.cpp) run in the
# Wine tests' program, with their prefix and fixtures. The downgrade and the
# move to another folder need a newer setup of the same program: one more in
# the patch level, made beside the tests only.
if(TARGET kovra_wine_tests)
  math(EXPR next_patch "${PROJECT_VERSION_PATCH} + 1")
  set(next_version ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${next_patch})
  set(upgrade_setup ${CMAKE_CURRENT_BINARY_DIR}/upgrade/KOVRA_Config-${next_version}-setup.exe)
  kovra_setup(${upgrade_setup} ${next_version})
  add_custom_target(windows_installer_upgrade DEPENDS ${upgrade_setup})
  if(TARGET kovra_windows)
    add_dependencies(windows_installer_upgrade kovra_windows)
  endif()
  target_sources(kovra_wine_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/wine/installer_test.cpp
                 ${PROJECT_SOURCE_DIR}/tests/wine/installer_upgrade_test.cpp)
  target_compile_definitions(kovra_wine_tests PRIVATE
    KOVRA_SETUP_EXE="${KOVRA_SETUP_EXE}" KOVRA_VERSION="${PROJECT_VERSION}"
    KOVRA_UPGRADE_SETUP_EXE="${upgrade_setup}" KOVRA_UPGRADE_SETUP_VERSION="${next_version}")
  add_dependencies(kovra_wine_tests windows_installer windows_installer_upgrade)
endif()
