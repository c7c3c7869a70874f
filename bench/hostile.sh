#!/usr/bin/env bash
# Peak memory and time to refuse what is no structure or output file: a FIFO nobody writes
# to, /dev/zero, 2 GB of zero bytes under three names, a 1 GB gzip bomb and a file of one
# 3 MB line, for the three programs and the Python package.
#
#   bench/hostile.sh [BIN_DIR] [PYTHON_DIR]     (defaults: build/ci/bin, build/ci/python)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/ci/bin}
python_dir=${2:-$root/build/ci/python}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

mkfifo fifo.log
truncate -s 2G sparse sparse.xyz sparse.gjf
head -c 1G /dev/zero | gzip -1 >bomb.log.gz
head -c 3M /dev/zero | tr '\0' x >one_line.xyz
echo >>one_line.xyz

inputs=(fifo.log /dev/zero sparse sparse.xyz sparse.gjf bomb.log.gz one_line.xyz)

# One run: "peak KB, seconds, the last line of standard error" (Python: the exception).
measure() {
  local stats
  stats=$(mktemp)
  timeout 20 /usr/bin/time -o "$stats" -f '%M %e' "$@" >/dev/null 2>"$stats.err" || true
  printf '%s KB, %s s, %s' "$(cut -d' ' -f1 "$stats" | tail -1)" \
    "$(cut -d' ' -f2 "$stats" | tail -1)" "$(tail -1 "$stats.err")"
  rm -f "$stats" "$stats.err"
}

printf '| program | input | peak, time, message |\n|---|---|---|\n'
for input in "${inputs[@]}"; do
  printf '| kintrel | %s | %s |\n' "$input" "$(measure "$bin/kintrel" "$input" 1-2)"
  printf '| kintrel-profile | %s | %s |\n' "$input" "$(measure "$bin/kintrel-profile" "$input")"
  printf '| kintrel-preview | %s | %s |\n' "$input" "$(measure "$bin/kintrel-preview" "$input" 1-2)"
  printf '| vorm.read_xyz | %s | %s |\n' "$input" \
    "$(PYTHONPATH=$python_dir measure /usr/bin/python3 -c \
      'import sys, vorm; vorm.read_xyz(sys.argv[1])' "$input")"
done
