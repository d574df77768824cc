# Tests of the release files (packaging/tests/release_test.sh): two release
# builds of the tree give the same bytes, and a build signed with a
# throw-away certificate signs every Windows file, whose setup and program
# then run under Wine. Each makes release builds of its own in the build
# folder; KOVRA_RELEASE_JOBS sets their parallel jobs.
if(NOT KOVRA_BUILD_TESTS)
  return()
endif()
set(KOVRA_RELEASE_JOBS 4 CACHE STRING "Parallel jobs of each release build in the tests")
find_program(KOVRA_OSSLSIGNCODE_TEST osslsigncode)
find_program(KOVRA_OPENSSL openssl)

set(release_test
    ${CMAKE_COMMAND} -E env SOURCE_DIR=${PROJECT_SOURCE_DIR} VERSION=${PROJECT_VERSION}
    KOVRA_JOBS=${KOVRA_RELEASE_JOBS} WINE_STATE=${CMAKE_BINARY_DIR}/wine
    UNSIGNED_EXE=${windows_exe}
    sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/release_test.sh)

add_test(NAME release.reproducible COMMAND ${CMAKE_COMMAND} -E env
         WORK=${CMAKE_CURRENT_BINARY_DIR}/release-reproducible ${release_test} reproducible)
set_tests_properties(release.reproducible PROPERTIES LABELS install TIMEOUT 1200)

if(NOT KOVRA_OSSLSIGNCODE_TEST OR NOT KOVRA_OPENSSL)
  message(STATUS "Signing tests: osslsigncode or openssl not found; they are skipped")
  return()
endif()
set(signed_work WORK=${CMAKE_CURRENT_BINARY_DIR}/release-signed)
add_test(NAME release.signed_build COMMAND ${CMAKE_COMMAND} -E env ${signed_work}
         ${release_test} signed_build)
set_tests_properties(release.signed_build PROPERTIES LABELS install TIMEOUT 900
                     FIXTURES_SETUP kovra_signed)
if(TARGET kovra_wine_tests)
  add_test(NAME release.signed_wine COMMAND ${CMAKE_COMMAND} -E env ${signed_work}
           ${release_test} signed_wine)
  set_tests_properties(release.signed_wine PROPERTIES LABELS "install;wine" TIMEOUT 300
                       FIXTURES_REQUIRED "kovra_signed;wine" RESOURCE_LOCK wine)
endif()
