# A short libFuzzer run of one target over its seed corpus, in a fresh work
# folder: new inputs go there, not into the seeds; a crash leaves its input
# there for the log to point at.
#   cmake -DFUZZER=<exe> -DSEEDS=<dir;dir> -DWORK=<dir> -DSECONDS=<n> -P smoke.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/tmp")
set(ENV{TMPDIR} "${WORK}/tmp")
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -seed=1 -timeout=25 -rss_limit_mb=2048
          -print_final_stats=1 -artifact_prefix=${WORK}/ "${WORK}/corpus" ${SEEDS}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(LENGTH "${out}" len)
if(len GREATER 20000)
  math(EXPR from "${len} - 20000")
  string(SUBSTRING "${out}" ${from} -1 out)
endif()
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${rc}); the input is kept in ${WORK}")
endif()
file(GLOB_RECURSE left "${WORK}/tmp/*")
if(left)
  message(FATAL_ERROR "left behind in the temporary folder: ${left}")
endif()
file(REMOVE_RECURSE "${WORK}")
