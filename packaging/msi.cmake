# The Windows Installer package, build/packages/KOVRA_Config-<version>.msi,
# for deployment tools (msiexec /i ... /qn), made with wixl and msibuild
# (Debian's wixl and msitools) from kovra_config.wxs and the Windows program.
# Included from packaging/CMakeLists.txt.
find_program(KOVRA_WIXL wixl)
find_program(KOVRA_MSIBUILD msibuild)
get_property(msi_program GLOBAL PROPERTY KOVRA_WINDOWS_EXE)
if(NOT msi_program)
  set(msi_program "${KOVRA_WINDOWS_EXE}")
endif()
set(KOVRA_MSI ${CMAKE_BINARY_DIR}/packages/KOVRA_Config-${PROJECT_VERSION}.msi
    CACHE INTERNAL "The Windows Installer package")
if(NOT KOVRA_WIXL OR NOT KOVRA_MSIBUILD OR NOT msi_program)
  message(STATUS "No Windows Installer package: needs wixl, msibuild and the Windows program")
  return()
endif()

# The package's one UpgradeCode (kovra_config.wxs); each version's product
# code is derived from it, so that every build of a version is one product.
set(KOVRA_MSI_UPGRADE_CODE 7A660EC8-BC58-4B35-9985-D05A9396554B)

# kovra_msi(<output> <version> <product code variable>) makes the package of
# `version` at `output`, in one command. wixl takes its sources relative to
# its working folder only, so the program and the icon are staged there under
# their installed names. wixl cannot place RemoveExistingProducts, mark a
# property secure, give a file its version or language, give a name its short
# form nor make an action one of the rollback or the commit: msibuild sets
# them in the made package. The old product goes within the new install's
# transaction, after the registration is saved (its own uninstall keeps the
# registration); the client path given by an administrator reaches the
# installing service; the program is a versioned file (its resource's
# version, the project's, whatever the package's) in its resource's language,
# and so carries no hash; the folder, the program and the menu entry have
# the short names that volumes without long names need.
function(kovra_msi output version code_variable)
  string(UUID code NAMESPACE ${KOVRA_MSI_UPGRADE_CODE} NAME "KOVRA Config ${version}"
         TYPE SHA1 UPPER)
  set(${code_variable} ${code} PARENT_SCOPE)
  get_filename_component(name ${output} NAME)
  string(REGEX REPLACE "\\.msi$" "" name ${name})
  set(stage ${CMAKE_CURRENT_BINARY_DIR}/${name}.stage)
  set(wxs ${CMAKE_CURRENT_SOURCE_DIR}/kovra_config.wxs)
  set(icon ${PROJECT_SOURCE_DIR}/src/platform/win32/kovra.ico)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy ${msi_program} ${stage}/KOVRA_Config.exe
    COMMAND ${CMAKE_COMMAND} -E copy ${icon} ${stage}/kovra.ico
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${stage}/LICENSE.txt
    # The cabinet inside the package holds each file's time: the commit's.
    COMMAND touch -d @${KOVRA_SOURCE_DATE_EPOCH} ${stage}/KOVRA_Config.exe ${stage}/kovra.ico
            ${stage}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${KOVRA_WIXL} -a x86 -D Version=${version}
            -D ProductCode=${code} -D Program=KOVRA_Config.exe -D Icon=kovra.ico
            -o ${stage}/package.msi ${wxs}
    COMMAND ${KOVRA_MSIBUILD} ${stage}/package.msi
            -q "UPDATE InstallExecuteSequence SET Sequence = 1520 WHERE Action = 'RemoveExistingProducts'"
            -q "UPDATE Property SET Value = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;AXAPTA_CLIENT;INSTALLDIR' WHERE Property = 'SecureCustomProperties'"
            -q "UPDATE File SET Version = '${PROJECT_VERSION}.0', Language = '1030' WHERE File = 'KOVRA_Config.exe'"
            -q "DELETE FROM MsiFileHash WHERE File_ = 'KOVRA_Config.exe'"
            -q "UPDATE File SET FileName = 'KOVRACFG.EXE|KOVRA_Config.exe' WHERE File = 'KOVRA_Config.exe'"
            -q "UPDATE Directory SET DefaultDir = 'KOVRACFG|KOVRA Config' WHERE Directory = 'INSTALLDIR'"
            -q "UPDATE Shortcut SET Name = 'KOVRACFG|KOVRA Config' WHERE Shortcut = 'DialogShortcut'"
            # An executable of a property, deferred, without impersonation,
            # ignoring its exit code: 50 + 1024 + 2048 + 64; in the rollback
            # + 256, in the commit + 512.
            -q "UPDATE CustomAction SET Type = 3442 WHERE Action = 'DropSavedOnRollback' OR Action = 'RestoreFileType' OR Action = 'RestoreExtension' OR Action = 'ClearFileType' OR Action = 'ClearExtension'"
            -q "UPDATE CustomAction SET Type = 3698 WHERE Action = 'DropSaved'"
    COMMAND ${KOVRA_SIGN_COMMAND} ${stage}/package.msi
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packages
    COMMAND ${CMAKE_COMMAND} -E copy ${stage}/package.msi ${output}
    DEPENDS ${wxs} ${msi_program} ${icon} ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_LIST_FILE} ${KOVRA_SIGN_SCRIPT}
            ${KOVRA_SIGN_PKCS12}
    COMMENT "Making the Windows Installer package ${name}.msi"
    VERBATIM)
endfunction()

kovra_msi(${KOVRA_MSI} ${PROJECT_VERSION} KOVRA_MSI_PRODUCT_CODE)
add_custom_target(windows_msi ALL DEPENDS ${KOVRA_MSI})
add_dependencies(windows_packages windows_msi)
if(TARGET kovra_windows)
  add_dependencies(windows_msi kovra_windows)
endif()

# The package's Wine tests (tests/wine/msi_test.cpp) run in the Wine tests'
# program. The upgrade case needs a newer package of the same program: one
# more in the patch level, made beside the tests only.
if(TARGET kovra_wine_tests)
  math(EXPR next_patch "${PROJECT_VERSION_PATCH} + 1")
  set(next_version ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${next_patch})
  set(upgrade_msi ${CMAKE_CURRENT_BINARY_DIR}/upgrade/KOVRA_Config-${next_version}.msi)
  kovra_msi(${upgrade_msi} ${next_version} upgrade_code)
  add_custom_target(windows_msi_upgrade DEPENDS ${upgrade_msi})
  if(TARGET kovra_windows)
    add_dependencies(windows_msi_upgrade kovra_windows)
  endif()
  target_sources(kovra_wine_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/wine/msi_test.cpp
                 ${PROJECT_SOURCE_DIR}/tests/wine/msi_tables_test.cpp
                 ${PROJECT_SOURCE_DIR}/tests/wine/msi_rollback_test.cpp)
  target_compile_definitions(kovra_wine_tests PRIVATE
    KOVRA_MSI="${KOVRA_MSI}" KOVRA_MSI_VERSION="${PROJECT_VERSION}"
    KOVRA_MSI_PRODUCT_CODE="{${KOVRA_MSI_PRODUCT_CODE}}"
    KOVRA_UPGRADE_MSI="${upgrade_msi}" KOVRA_UPGRADE_VERSION="${next_version}"
    KOVRA_UPGRADE_PRODUCT_CODE="{${upgrade_code}}" KOVRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KOVRA_MSIBUILD="${KOVRA_MSIBUILD}")
  find_program(KOVRA_MSIINFO msiinfo)
  if(KOVRA_MSIINFO)
    target_compile_definitions(kovra_wine_tests PRIVATE KOVRA_MSIINFO="${KOVRA_MSIINFO}")
  endif()
  add_dependencies(kovra_wine_tests windows_msi windows_msi_upgrade)
endif()
