#!/usr/bin/env bash
# Two builds of kintrel side by side, on what the readers and the Gaussian input writer do:
# the outputs of every corpus input and benchmark input compared byte for byte (exit status,
# standard output, standard error and the file --gjf-out writes), then the time and peak
# memory of each workload, the two builds' commands alternating round by round so that a busy
# phase of the machine hits both alike. A build is a build tree (a folder holding bin/kintrel
# and bench/vorm_*) or a named commit, which is built once, as the release preset builds it
# with the benchmarks, in a worktree of its own under build/commits/ and kept there.
#
# The guard: with no options it compares this tree's build/release with the fixed commit below
# for time and memory, and with the commit the branch started from (git merge-base HEAD main)
# for the outputs; it exits with 1 when an output differs or a workload's median CPU time or
# peak memory is more than --limit percent above the other build's. Run it before stopping
# work that touches a reader or a writer, and say in bench/RESULTS.md what it showed.
#
# Usage: bench/builds.sh [--against REV|DIR] [--outputs-against REV|DIR|none] [--build DIR]
#                        [--runs N] [--limit PCT] [--corpus DIR] [--no-logs] [--keep DIR]
#   --against REV|DIR          the build timed beside this one (default: the fixed commit)
#   --outputs-against REV|DIR  the build whose outputs must be the same (default: the commit
#                              the branch started from; "none" skips the comparison)
#   --build DIR                this build (default: build/release under the repository)
#   --runs N                   timed rounds after one untimed warm-up round (default 9)
#   --limit PCT                the most a median may exceed the other build's (default 5)
#   --corpus DIR               the shared corpus (default: ../shared/corpus beside the
#                              repository); the corpus comparison and the output reading
#                              need it, and are skipped without it
#   --no-logs                  leave out the Gaussian output reading
#   --keep DIR                 inputs and outputs in DIR, kept (default: a temporary folder)
set -euo pipefail

# The build the guard times against: the end of the round that won back the Gaussian input
# path's speed and memory and made the output reader read each block on its own, whose figures
# bench/RESULTS.md records ("Damaged outputs: what reading block by block costs"). Move it
# forward only with new figures there.
readonly kGuardCommit=50e8ac78f069aef5082a1ad9a73eb2dde8034da1

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$repo/build/release"
against=""
outputs_against=""
runs=9
limit=5
corpus="$repo/../shared/corpus"
logs=1
keep=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --against) against=$2; shift 2 ;;
    --outputs-against) outputs_against=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --limit) limit=$2; shift 2 ;;
    --corpus) corpus=$2; shift 2 ;;
    --no-logs) logs=0; shift ;;
    --keep) keep=$2; shift 2 ;;
    -h|--help) sed -n '2,30p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "builds.sh: unknown argument: $1" >&2; exit 2 ;;
  esac
done
[[ -n $against ]] || against=$kGuardCommit
[[ -n $outputs_against ]] || outputs_against=$(git -C "$repo" merge-base HEAD main)
command -v hyperfine >/dev/null || { echo "builds.sh: hyperfine is needed (Debian package hyperfine)" >&2; exit 2; }
/usr/bin/time -f %M true >/dev/null 2>&1 || { echo "builds.sh: GNU time is needed (Debian package time)" >&2; exit 2; }

# ---- builds ---------------------------------------------------------------------------
build_of() { "$repo/bench/commit_build.sh" "$1"; }

build=$(cd "$build" 2>/dev/null && pwd) || { echo "builds.sh: no build directory: $build" >&2; exit 2; }
[[ -x $build/bin/kintrel && -x $build/bench/vorm_gen_inputs ]] ||
  { echo "builds.sh: $build lacks bin/kintrel or bench/vorm_gen_inputs (build them with -DVORM_BUILD_BENCH=ON)" >&2; exit 2; }
other=$(build_of "$against")
if [[ $outputs_against == none ]]; then
  outputs_build=""
else
  outputs_build=$(build_of "$outputs_against")
fi

if [[ -n $keep ]]; then
  mkdir -p "$keep"
  work=$(cd "$keep" && pwd)
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/vorm-builds.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/in" "$work/out"
"$build/bench/vorm_gen_inputs" "$work/in" >/dev/null

describe() {  # the build, and the commit its sources stand at (a tree may hold more)
  local sources="$1/.." commit
  [[ -d $1/../src ]] && sources="$1/../src"
  commit=$(git -C "$sources" rev-parse --short HEAD 2>/dev/null || true)
  echo "$1${commit:+ (sources at commit $commit)}"
}
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "this build:  $(describe "$build")"
echo "timed against: $(describe "$other")"
[[ -n $outputs_build ]] && echo "outputs against: $(describe "$outputs_build")"
echo

failed=0

# ---- outputs --------------------------------------------------------------------------
# kintrel FILE 1-2 (with --gjf-out for Gaussian input) by both builds, each in a folder of its
# own so that the messages name the same paths; everything it says and writes is compared.
run_kintrel() {  # run_kintrel KINTREL FILE FOLDER
  local kintrel=$1 file=$2 dir=$3 extra=()
  rm -rf "$dir"
  mkdir -p "$dir"
  case "${file,,}" in
    *.gjf|*.com) extra=(--gjf-out out.gjf) ;;
  esac
  local status=0
  (cd "$dir" && "$kintrel" "$file" 1-2 "${extra[@]}" >stdout 2>stderr) || status=$?
  echo "$status" >"$dir/status"
}

if [[ -n $outputs_build ]]; then
  inputs=("$work"/in/*.gjf "$work"/in/*.xyz)
  for kind in gjf xyz; do
    if [[ -d $corpus/$kind ]]; then
      while IFS= read -r file; do inputs+=("$file"); done < <(find "$corpus/$kind" -maxdepth 1 -type f | sort)
    else
      echo "note: no corpus folder $corpus/$kind: its inputs are not compared" >&2
    fi
  done
  same=0
  differ=()
  for file in "${inputs[@]}"; do
    run_kintrel "$build/bin/kintrel" "$file" "$work/out/this"
    run_kintrel "$outputs_build/bin/kintrel" "$file" "$work/out/that"
    if diff -r "$work/out/this" "$work/out/that" >/dev/null; then
      same=$((same + 1))
    else
      differ+=("$file")
    fi
  done
  echo "Outputs (exit status, standard output and error, the --gjf-out file) of kintrel FILE 1-2"
  echo "on ${#inputs[@]} inputs (the benchmark inputs and the corpus): $same the same, ${#differ[@]} different"
  for file in "${differ[@]:0:20}"; do echo "  differs: $file"; done
  [[ ${#differ[@]} -eq 0 ]] || failed=1
  echo
fi

# ---- time and memory ------------------------------------------------------------------
time_once() {  # wall and CPU (user + system) seconds of one run, without a shell
  local csv="$work/out/h.csv"
  hyperfine -N --runs 1 --style none --export-csv "$csv" --command-name timed "$1" >/dev/null 2>&1 || return 1
  awk -F, 'NR == 2 { print $2, $5 + $6 }' "$csv"
}

median() {  # median of column $2 of file $1
  awk -v c="$2" '{ print $c }' "$1" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) { print "nan"; exit } if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

declare -a names commands_this commands_that
add_workload() {  # add_workload NAME ARGS... (run from $work/out with both builds' programs)
  local name=$1
  shift
  names+=("$name")
  commands_this+=("$build/$*")
  commands_that+=("$other/$*")
}
add_workload traj.xyz bin/kintrel ../in/traj.xyz 1-2
add_workload big.xyz bin/kintrel ../in/big.xyz 1-2
add_workload "big_plain.gjf --gjf-out" bin/kintrel ../in/big_plain.gjf 1-2 --gjf-out plain.out.gjf
add_workload "big.gjf --gjf-out" bin/kintrel ../in/big.gjf 1-2 --gjf-out big.out.gjf
add_workload "multi.gjf --gjf-out" bin/kintrel ../in/multi.gjf 1-2 --gjf-out multi.out.gjf
log_source="$corpus/g16_log/basicGaussian16__dvb_scan_relaxed.log"
if [[ $logs -eq 1 && -r $log_source && -x $build/bench/vorm_log_read && -x $other/bench/vorm_log_read ]]; then
  for ((i = 0; i < 50; i++)); do cat "$log_source"; done >"$work/in/x50.log"
  add_workload "output reading, 50 copies" bench/vorm_log_read ../in/x50.log
elif [[ $logs -eq 1 ]]; then
  echo "note: the Gaussian output reading is left out (no $log_source, or no vorm_log_read in a build)" >&2
fi

echo "Time: $runs alternating rounds after a warm-up round, medians; peak memory: the median of"
echo "3 runs each (GNU time %M). CPU is user + system time."
echo
echo "| workload | wall, other | wall, this | CPU, other | CPU, this | CPU this / other | peak, other | peak, this | peak this / other |"
echo "|---|---|---|---|---|---|---|---|---|"
for k in "${!names[@]}"; do
  this_cmd=${commands_this[$k]}
  that_cmd=${commands_that[$k]}
  : >"$work/out/t.this"
  : >"$work/out/t.that"
  (cd "$work/out" && time_once "$this_cmd" >/dev/null && time_once "$that_cmd" >/dev/null) ||
    { echo "| ${names[$k]} | fails | | | | | | | |"; failed=1; continue; }
  for ((r = 0; r < runs; r++)); do
    (cd "$work/out" && time_once "$this_cmd") >>"$work/out/t.this"
    (cd "$work/out" && time_once "$that_cmd") >>"$work/out/t.that"
  done
  : >"$work/out/m.this"
  : >"$work/out/m.that"
  for ((r = 0; r < 3; r++)); do
    (cd "$work/out" && /usr/bin/time -f %M $this_cmd 2>&1 >/dev/null | tail -1) >>"$work/out/m.this"
    (cd "$work/out" && /usr/bin/time -f %M $that_cmd 2>&1 >/dev/null | tail -1) >>"$work/out/m.that"
  done
  wall_this=$(median "$work/out/t.this" 1)
  wall_that=$(median "$work/out/t.that" 1)
  cpu_this=$(median "$work/out/t.this" 2)
  cpu_that=$(median "$work/out/t.that" 2)
  peak_this=$(median "$work/out/m.this" 1)
  peak_that=$(median "$work/out/m.that" 1)
  read -r cpu_ratio cpu_mark peak_ratio peak_mark < <(awk -v a="$cpu_this" -v b="$cpu_that" \
    -v m="$peak_this" -v n="$peak_that" -v l="$limit" 'BEGIN {
      c = a / b; p = m / n
      printf "%.2f %s %.2f %s\n", c, (c <= 1 + l / 100 ? "-" : "over"), p, (p <= 1 + l / 100 ? "-" : "over") }')
  [[ $cpu_mark == - && $peak_mark == - ]] || failed=1
  awk -v n="${names[$k]}" -v w1="$wall_that" -v w2="$wall_this" -v c1="$cpu_that" -v c2="$cpu_this" \
    -v cr="$cpu_ratio" -v cm="$cpu_mark" -v p1="$peak_that" -v p2="$peak_this" -v pr="$peak_ratio" \
    -v pm="$peak_mark" 'BEGIN {
      printf "| %s | %.3g s | %.3g s | %.3g s | %.3g s | %s%s | %.1f MB | %.1f MB | %s%s |\n",
        n, w1, w2, c1, c2, cr, (cm == "over" ? " (over)" : ""), p1 / 1024, p2 / 1024, pr,
        (pm == "over" ? " (over)" : "") }'
done
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
if [[ $failed -eq 0 ]]; then
  echo "guard: passed (outputs the same, every median within $limit % of the other build's or below)"
else
  echo "guard: FAILED (an output differs, a workload failed, or a median is more than $limit % above the other build's)"
fi
exit "$failed"
