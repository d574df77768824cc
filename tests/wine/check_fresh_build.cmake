# Checks that the Windows program's library builds alone in a fresh build
# folder: every source of it that includes a generated header waits for the
# header, which a build of kovra alone makes first or never.
#   cmake -DSOURCE=... -DFOLDER=... -DGENERATOR=... -P check_fresh_build.cmake
file(REMOVE_RECURSE ${FOLDER})
execute_process(
  COMMAND ${CMAKE_COMMAND} -G ${GENERATOR} -S ${SOURCE} -B ${FOLDER}
          -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
          -DKOVRA_BUILD_TESTS=OFF
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the Windows build does not configure in ${FOLDER}:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${FOLDER} --target kovra -j 2
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the library kovra alone does not build in a fresh folder:\n${output}")
endif()
file(REMOVE_RECURSE ${FOLDER})
