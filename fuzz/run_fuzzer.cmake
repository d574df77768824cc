# One bounded fuzzer run for CTest:
#   cmake -DFUZZER=... -DSEEDS=... -DSCRATCH=... -DSECONDS=... -P run_fuzzer.cmake
# The seed corpus is copied to SCRATCH/corpus, which the fuzzer extends; an
# input that breaks a property is kept in SCRATCH/artifacts.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/corpus ${SCRATCH}/artifacts)
file(GLOB seeds ${SEEDS}/*)
if(seeds)
  file(COPY ${seeds} DESTINATION ${SCRATCH}/corpus)
endif()
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
    -print_final_stats=1 -artifact_prefix=${SCRATCH}/artifacts/ ${SCRATCH}/corpus
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  # The failing input goes into the log as escaped bytes, so that a failure
  # seen only in CI can be reproduced from its log: printf '<bytes>' > input.
  file(GLOB found ${SCRATCH}/artifacts/*)
  set(shown "")
  foreach(artifact IN LISTS found)
    file(READ ${artifact} hex HEX)
    string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
    string(APPEND shown "\n  ${artifact}:\n  ${escaped}")
  endforeach()
  message(FATAL_ERROR "${FUZZER} failed (${result}); the input:${shown}")
endif()
