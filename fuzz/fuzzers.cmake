# The clang project of the fuzzers: the program's library with coverage for
# the fuzzer and both sanitizers, and one executable per fuzzer.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_compile_options(-fsanitize=fuzzer-no-link ${sanitizers} -Wall -Wextra)
add_link_options(${sanitizers})

add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/../src kovra EXCLUDE_FROM_ALL)

foreach(fuzzer commandline rewrite open_command regfile)
  add_executable(${fuzzer}_fuzzer ${fuzzer}_fuzzer.cpp)
  target_link_libraries(${fuzzer}_fuzzer PRIVATE kovra)
  target_link_options(${fuzzer}_fuzzer PRIVATE -fsanitize=fuzzer)
endforeach()
# The rewrite's fuzzer holds the launch's rewrite to the tests' reference.
target_sources(rewrite_fuzzer PRIVATE ../tests/unit/rewrite_reference.cpp)
target_include_directories(rewrite_fuzzer PRIVATE ../tests/unit)
