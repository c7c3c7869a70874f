#!/usr/bin/env bash
# Times kintrel against the number of scan specifications, two builds side by side (--before,
# --after: build trees holding bin/kintrel, or commits, which bench/commit_build.sh builds). Each count N (--counts, default 10, 1000 and
# 100,000) scans a chain of N+1 carbon atoms 1.6 A apart (an XYZ file written here) along its
# N bonds i-(i+1); then one coordinate written --repeats times (default 2000: "1-2" over and
# over on a four-atom structure, which a build that only warns answers with a warning for each
# pair). Each run is timed with GNU time ('%e s %M KB': wall seconds and peak resident
# kilobytes); the median wall of --runs runs is reported with the largest memory, and the lines
# the run wrote to standard error. A run slower than --timeout seconds is stopped and
# reported as such.
#
# Usage: bench/specs.sh --after DIR|REV [--before DIR|REV] [--runs N] [--counts "10 1000 100000"]
#                       [--repeats N] [--timeout S]
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
before=""
after=""
runs=3
counts="10 1000 100000"
repeats=2000
timeout_s=300
while [[ $# -gt 0 ]]; do
  case "$1" in
    --before) before=$2; shift 2 ;;
    --after) after=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --counts) counts=$2; shift 2 ;;
    --repeats) repeats=$2; shift 2 ;;
    --timeout) timeout_s=$2; shift 2 ;;
    -h|--help) sed -n '2,14p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "specs.sh: unknown argument: $1" >&2; exit 2 ;;
  esac
done
[[ -n $after ]] || { echo "specs.sh: --after DIR is needed" >&2; exit 2; }
after=$("$repo/bench/commit_build.sh" "$after")
[[ -z $before ]] || before=$("$repo/bench/commit_build.sh" "$before")
builds=()
[[ -n $before ]] && builds+=("before:$before")
builds+=("after:$after")
for entry in "${builds[@]}"; do
  [[ -x ${entry#*:}/bin/kintrel ]] || { echo "specs.sh: no ${entry#*:}/bin/kintrel" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "specs.sh: GNU time is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The chain of n bonds as an XYZ file.
write_chain() {
  awk -v n="$1" 'BEGIN { print n + 1; print "chain"; for (i = 0; i <= n; ++i) printf "C %.4f 0.0 0.0\n", 1.6 * i }' >"$2"
}

# One row: kintrel of build $2 on structure $3 with the scan specifications in ${specs[@]}, $1 the
# row's name.
time_row() {
  local name=$1 label=$2 kintrel=$3/bin/kintrel structure=$4
  local walls=() memory=0 status=ok wall unit kb lines=0
  for ((r = 0; r < runs; ++r)); do
    local rc=0
    timeout "$timeout_s" /usr/bin/time -o "$work/time" -f '%e s %M KB' \
      "$kintrel" "$structure" "${specs[@]}" >"$work/out" 2>"$work/err" || rc=$?
    if ((rc == 124 || rc > 128)) || ! grep -q ' KB$' "$work/time"; then
      status="stopped after ${timeout_s} s"
      ((rc == 124)) || status="ended by a signal ($(tail -c 100 "$work/err" | tail -1))"
      break
    fi
    read -r wall unit kb _ < <(grep ' KB$' "$work/time")
    walls+=("$wall")
    ((kb > memory)) && memory=$kb
    lines=$(wc -l <"$work/err")
  done
  if [[ $status != ok ]]; then
    echo "| $name | $label | $status | | |"
    return
  fi
  local median
  median=$(printf '%s\n' "${walls[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  echo "| $name | $label | $median s | $memory KB | $lines |"
}

echo "machine: $(nproc) processors, $(uname -sr); load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for entry in "${builds[@]}"; do echo "${entry%%:*}: ${entry#*:}/bin/kintrel"; done
echo
echo "| specifications | build | wall (median of $runs) | peak memory | lines on stderr |"
echo "|---|---|---|---|---|"
for n in $counts; do
  write_chain "$n" "$work/chain.xyz"
  specs=()
  for ((i = 1; i <= n; ++i)); do specs+=("$i-$((i + 1))"); done
  for entry in "${builds[@]}"; do time_row "$n bonds of a chain" "${entry%%:*}" "${entry#*:}" "$work/chain.xyz"; done
done
mapfile -t specs < <(yes 1-2 | head -"$repeats")
for entry in "${builds[@]}"; do
  time_row "1-2 written $repeats times" "${entry%%:*}" "${entry#*:}" "$repo/tests/fixtures/tool/four_atoms.xyz"
done
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
