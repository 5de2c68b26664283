# larkbox_add_fuzzer(name SOURCES ... LIBS ... CORPUS dir)
# Builds a libFuzzer target (with clang) and registers a CTest that replays its corpus.
# With a compiler that has no libFuzzer, a small driver replays the corpus files instead.
function(larkbox_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(LARKBOX_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    if(LARKBOX_FUZZ)
      # In the fuzz build the libraries carry the comparison hints; the target's own
      # reference checks compare the same bytes again, and tracing them cost as much
      # as the operations under test.
      target_compile_options(${name} PRIVATE -fno-sanitize-coverage=trace-cmp)
    endif()
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_test(NAME ${name}_corpus COMMAND ${name} -runs=0 ${F_CORPUS})
  elseif(WIN32)
    # Under Wine the build machine's "/" is drive Z:.
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz_replay_main.cpp)
    add_test(NAME windows.${name}_corpus COMMAND ${name} Z:${F_CORPUS})
    set_tests_properties(windows.${name}_corpus PROPERTIES
      FIXTURES_REQUIRED wine_prefix LABELS windows)
    set_property(GLOBAL APPEND PROPERTY LARKBOX_WINDOWS_PROGRAMS ${name})
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz_replay_main.cpp)
    add_test(NAME ${name}_corpus COMMAND ${name} ${F_CORPUS})
  endif()
endfunction()
