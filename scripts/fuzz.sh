#!/usr/bin/env bash
# Runs the fuzz targets (tests/fuzz) for longer than the test suite does:
#
#   scripts/fuzz.sh [--seconds N] [--jobs J] [--build DIR] [TARGET...]
#
# N seconds each (300 by default), J copies of each side by side (libFuzzer
# only), every target unless some are named (image_input, cli_options,
# settings_file, name_pattern, hot_key, gsettings_list). With clang and its libFuzzer the build in DIR
# (build-fuzz) is a coverage-guided one: the whole program instrumented
# (-fsanitize=fuzzer-no-link) and AddressSanitizer and UBSan on; the inputs
# that reach new code are kept in DIR/fuzz-corpus/TARGET for the next run.
# Without clang the same targets are built with GCC and our own driver, which
# only mutates the seeds. Inputs that fail are kept in DIR/fuzz-artifacts,
# named in the output; `DIR/tests/fuzz/lv_fuzz_TARGET FILE` runs one again.
# Clang is not installed by scripts/install-deps.sh: `apt-get install clang`.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=300
jobs=1
build=build-fuzz
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(image_input cli_options settings_file name_pattern hot_key gsettings_list)
build=$(realpath -m "$build")
source=$PWD

compiler=()
if command -v clang++ >/dev/null && command -v clang >/dev/null; then
  compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=fuzzer-no-link)
else
  echo "fuzz.sh: no clang here; the targets are built with our own driver, which learns nothing from coverage" >&2
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLV_SANITIZE=ON "${compiler[@]}" "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/lv_fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/scripts/ubsan.supp"
status=0
for target in "${targets[@]}"; do
  corpus=$build/fuzz-corpus/$target
  mkdir -p "$corpus" "$build/fuzz-artifacts"
  options=(-max_total_time="$seconds" -timeout=20 -max_len=16384 -rss_limit_mb=3072 -print_final_stats=1
    -artifact_prefix="$build/fuzz-artifacts/$target-")
  [ -f "tests/fuzz/$target.dict" ] && options+=(-dict="$source/tests/fuzz/$target.dict")
  # libFuzzer's -jobs runs that many copies side by side, each for the whole
  # time, each writing its output to fuzz-N.log where it runs: DIR/fuzz-logs.
  [ "$jobs" -gt 1 ] && options+=(-jobs="$jobs" -workers="$jobs")
  mkdir -p "$build/fuzz-logs"
  echo "== $target: $seconds s"
  if ! (cd "$build/fuzz-logs" && "$build/tests/fuzz/lv_fuzz_$target" "${options[@]}" -seed="$RANDOM" "$corpus" \
      "$source/tests/fuzz/corpus/$target"); then
    echo "== $target: FAILED (the input is in $build/fuzz-artifacts)"
    status=1
  fi
done
exit $status
