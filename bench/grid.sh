#!/usr/bin/env bash
# Times the grid of a scan of two coordinates at once: a generated Gaussian output of 46 x 46
# dihedrals (2116 points, the body trimmed to its first 27 optimisations as large outputs are
# kept, the summary every point; tests/fixtures/profile/make_grid_fixtures.py --bench) and,
# when given with --real, a real one. For each: the library's stages in one process
# (vorm_grid_bench: read, points and grid, path, map), then side by side, alternating round by
# round, kintrel-profile writing the table, the path and the map (--svg) against the readers of
# Open Babel and cclib on the same file (which read the geometries and energies, not the grid),
# and the size of the map.
#
# Usage: bench/grid.sh [--build DIR] [--runs N] [--real OUTPUT]
#   --build DIR   build tree holding bin/kintrel-profile and bench/vorm_grid_bench (default:
#                 build/release under the repository; configure it with -DVORM_BUILD_BENCH=ON)
#   --runs N      timed rounds (default 11), after one untimed warm-up round
#   --real FILE   a real output of a grid scan to time as well
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$repo/build/release"
runs=11
real=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --real) real=$2; shift 2 ;;
    -h|--help) sed -n '2,16p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "grid.sh: unknown argument: $1" >&2; exit 2 ;;
  esac
done
profile=$build/bin/kintrel-profile
stages=$build/bench/vorm_grid_bench
for program in "$profile" "$stages"; do
  [[ -x $program ]] || { echo "grid.sh: no $program (build with -DVORM_BUILD_BENCH=ON)" >&2; exit 2; }
done
command -v hyperfine >/dev/null || { echo "grid.sh: hyperfine is needed (Debian package hyperfine)" >&2; exit 2; }
python=/usr/bin/python3
have_cclib=0
"$python" -c 'import cclib' 2>/dev/null && have_cclib=1
have_obabel=0
command -v obabel >/dev/null && have_obabel=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" "$repo/tests/fixtures/profile/make_grid_fixtures.py" --bench "$work/grid_46x46.log"
files=("$work/grid_46x46.log")
if [[ -n $real ]]; then
  cp "$real" "$work/$(basename "$real")"
  files+=("$work/$(basename "$real")")
fi

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "tools: $(hyperfine --version)$([[ $have_obabel -eq 1 ]] && echo ", $(obabel -V | cut -d' ' -f1-3)")$([[ $have_cclib -eq 1 ]] && echo ", cclib $("$python" -c 'import cclib; print(cclib.__version__)')")"
for file in "${files[@]}"; do
  name=$(basename "$file")
  echo
  echo "== $name: $(wc -c <"$file") bytes, $(wc -l <"$file") lines"
  "$stages" "$file" --runs "$runs"
  commands=(--command-name "kintrel-profile (table, path, map)"
            "$profile $file --svg $work/$name.svg --csv $work/$name.csv")
  [[ $have_obabel -eq 1 ]] && commands+=(--command-name "Open Babel (geometries)"
                                         "obabel -ig09 $file -oxyz -O $work/$name.xyz")
  [[ $have_cclib -eq 1 ]] && commands+=(--command-name "cclib (geometries, energies)"
                                        "$python -c \"import cclib; cclib.io.ccread('$file')\"")
  hyperfine --warmup 1 --runs "$runs" --style basic -N "${commands[@]}" 2>/dev/null \
    | grep -E "^(Benchmark|  Time)" || true
  echo "map: $(wc -c <"$work/$name.svg") bytes"
done
