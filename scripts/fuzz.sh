#!/usr/bin/env bash
# Fuzzes one target in the fuzz build: optimised (-O2 -g, assertions kept), clang,
# AddressSanitizer + UndefinedBehaviorSanitizer, libFuzzer coverage on every library
# and on Duktape compiled from its source.
#
#   scripts/fuzz.sh <target> [seconds]   build, then fuzz a work copy of the corpus
#                                        (default 300 s); findings stay in the copy
#   scripts/fuzz.sh --merge <target>     add to the repository corpus the inputs of
#                                        the work copy that reach new edges
#
# Targets: text, web, json, presets, ini-merge, settings, figures, matches, backup-list
# (or the fuzzer's own target name).
# The work copies live in build/fuzz/corpus/<target>, crash inputs in
# build/fuzz/artifacts/<target>/. The run is niced: the machine is shared.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: $0 <text|web|json|presets|ini-merge|settings|figures|matches|backup-list> [seconds] | $0 --merge <target>" >&2
  exit 2
}

merge=0
if [ "${1:-}" = "--merge" ]; then
  merge=1
  shift
fi
[ $# -ge 1 ] || usage
target=$1
seconds=${2:-300}

# target -> "fuzz executable (path in the build folder)|repository corpus"
case "$target" in
  text | larkbox_text_ops_fuzzer)
    entry="tests/text/larkbox_text_ops_fuzzer|tests/text/fuzz_corpus/text_ops_fuzzer" ;;
  web | web_text_fuzz)
    entry="tests/web/web_text_fuzz|tests/web/fuzz_corpus/web_text_fuzz" ;;
  json | larkbox_json_parse_fuzzer)
    entry="tests/json/larkbox_json_parse_fuzzer|tests/json/fuzz_corpus/json_parse_fuzzer" ;;
  presets | presets_extract_archive_fuzzer)
    entry="tests/presets/presets_extract_archive_fuzzer|tests/presets/fuzz_corpus/extract_archive" ;;
  ini-merge | presets_ini_merge_fuzzer)
    entry="tests/presets/presets_ini_merge_fuzzer|tests/presets/fuzz_corpus/ini_merge" ;;
  settings | settings_text_fuzzer)
    entry="tests/settings/settings_text_fuzzer|tests/settings/fuzz_corpus/settings_text" ;;
  figures | stats_pubg_figures_fuzzer)
    entry="tests/stats/stats_pubg_figures_fuzzer|tests/stats/fuzz_corpus/pubg_figures" ;;
  matches | stats_match_rows_fuzzer)
    entry="tests/stats/stats_match_rows_fuzzer|tests/stats/fuzz_corpus/match_rows" ;;
  backup-list | presets_backup_list_fuzzer)
    entry="tests/presets/presets_backup_list_fuzzer|tests/presets/fuzz_corpus/backup_list" ;;
  *) usage ;;
esac
executable=${entry%%|*}
corpus=${entry##*|}
name=$(basename "$executable")
build=build/fuzz
work=$build/corpus/$name
artifacts=$build/artifacts/$name

launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DLARKBOX_SANITIZE=ON -DLARKBOX_FUZZ=ON -DLARKBOX_DUKTAPE=source \
  -DLARKBOX_BUILD_BENCH=OFF "${launcher[@]}" > /dev/null
cmake --build "$build" --target "$name"

# A 64 MB quarantine instead of 256 MB: freed blocks are still held back long enough to
# catch a use after free, and cycling through four times less memory made the JSON and
# web fuzzers about twice as fast. libFuzzer's purge of the allocator every second only
# hands memory back to the system to be faulted in again. malloc_context_size=0: no
# stack is recorded for every allocation (a third of the extractor fuzzer's time); a
# report still names the bad access and its own stack. For the allocation's stack,
# replay a crash input with ASAN_OPTIONS unset.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=64:malloc_context_size=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

if [ "$merge" = 1 ]; then
  [ -d "$work" ] || { echo "no work copy at $work: fuzz first" >&2; exit 1; }
  # Edges only (no hit-count features): the repository corpus stays a few hundred
  # files that reach every edge the work copy reaches.
  "$build/$executable" -merge=1 -use_counters=0 "$corpus" "$work"
  echo "$(find "$corpus" -type f | wc -l) files in $corpus"
  exit 0
fi

mkdir -p "$work" "$artifacts"
cp -n "$corpus"/* "$work"/ 2> /dev/null || true
echo "fuzzing $name for $seconds s on $work"
nice -n 10 "$build/$executable" -max_total_time="$seconds" -print_final_stats=1 \
  -purge_allocator_interval=-1 -artifact_prefix="$artifacts/" "$work"
