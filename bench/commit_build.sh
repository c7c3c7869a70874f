#!/usr/bin/env bash
# Prints the build tree of a build named as a folder or as a commit, for the scripts that set
# two builds side by side (builds.sh, specs.sh). A folder is taken as it is. A commit (a hash,
# a branch, a tag, main~3) is built once, as the release preset builds it with the benchmarks
# (kintrel, vorm_gen_inputs, vorm_log_read), in build/commits/<hash>/build from a worktree of
# its own in build/commits/<hash>/src, and kept there for the next comparison; ccache is used
# where there is one.
#
# Usage: bench/commit_build.sh REV|DIR
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[[ $# -eq 1 ]] || { echo "usage: bench/commit_build.sh REV|DIR" >&2; exit 2; }
name=$1
if [[ -d $name ]]; then
  (cd "$name" && pwd)
  exit 0
fi
hash=$(git -C "$repo" rev-parse --verify --quiet "$name^{commit}") ||
  { echo "commit_build.sh: no such build folder or commit: $name" >&2; exit 2; }
tree="$repo/build/commits/$hash"
if [[ ! -x $tree/build/bin/kintrel ]]; then
  echo "building $name (${hash:0:7}) in $tree ..." >&2
  [[ -d $tree/src ]] || git -C "$repo" worktree add --detach "$tree/src" "$hash" >&2
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$tree/src" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVORM_BUILD_TESTS=OFF -DVORM_BUILD_BENCH=ON "${launcher[@]}" >&2
  cmake --build "$tree/build" -j2 --target kintrel vorm_gen_inputs vorm_log_read >&2
fi
echo "$tree/build"
