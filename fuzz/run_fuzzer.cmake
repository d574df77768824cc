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
  file(GLOB found ${SCRATCH}/artifacts/*)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the input: ${found}")
endif()
