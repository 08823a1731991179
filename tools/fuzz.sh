#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for a fixed number of
# inputs (FUZZ_RUNS; by default 20000 for the scene loader, which writes files and resets the
# engine for every input, and 200000 for the save records), starting from its checked-in corpus. New inputs found on the way go to a
# scratch folder, so the corpus in the tree only changes when someone copies them in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build-fuzz"
for p in clang libclang-rt-14-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    SUDO=""; [ "$(id -u)" != 0 ] && SUDO="sudo"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
    break
  fi
done
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON >&2
fi
cmake --build "$dir" -j "${FUZZ_JOBS:-3}" --target fuzz_scene_loader fuzz_save_record >&2
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for target in scene_loader:scene:20000 save_record:save:200000; do
  IFS=: read -r name folder default <<<"$target"
  corpus="$root/fuzz/corpus/$folder"
  runs="${FUZZ_RUNS:-$default}"
  scratch="$(mktemp -d)"
  echo "== fuzz_$name: $runs inputs from $corpus"
  if ! "$dir/fuzz/fuzz_$name" -runs="$runs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$dir/fuzz-$name-" "$scratch" "$corpus" 2>&1 | tee "$dir/fuzz-$name.log" | grep -E "^(Done|==|INFO: seed corpus)|ERROR|SUMMARY"; then
    :
  fi
  if ! grep -q "^Done" "$dir/fuzz-$name.log"; then status=1; echo "fuzz_$name FAILED (see $dir/fuzz-$name.log)"; fi
  rm -rf "$scratch"
done
exit $status
