#!/usr/bin/env bash
# Installs vorm into a temporary prefix and uses it the way outside projects do:
#   1. the installed layout, and every installed header compiling on its own;
#   2. a CMake project using find_package(vorm) (C++ on vorm::vorm and on vorm::vorm_shared,
#      C on vorm::vorm_shared), and libvorm.so exporting the public API and nothing internal;
#   3. a C program built with pkg-config, once on libvorm.so and once on libvorm.a, and a C++
#      program on libvorm.a (its private dependencies, zlib among them);
#   4. the C test of the C interface, compiled as C99 against the installed header and
#      libvorm.so, and its comma-decimal locale companion;
#   5. the C and the Python example on a two-job input;
#   6. the installed layout letting the library's search, run from bin/, find keyword.yaml from
#      an unrelated working directory, and the installed kintrel running there;
#   7. installed programs and programs linked through pkg-config running without
#      LD_LIBRARY_PATH, and the examples of README.md and docs/ running as written on the
#      installed programs, headers and Python package;
#   8. the Python package installed where Debian's python3 finds it (lib/python3/dist-packages
#      under this prefix; for /usr and /usr/local the directories on that python3's path),
#      needing no libvorm.so, and its tests passing on the installed package;
#   9. `pip install --no-build-isolation .` from the source tree into a venv with the system's
#      packages, without network (PIP_NO_INDEX), and the tests passing on what pip installed.
#
# The Python steps use $PYTHON, Debian's /usr/bin/python3 by default.
#
# Usage: tests/package/run.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 SOURCE_DIR BUILD_DIR" >&2
  exit 2
fi
src=$(cd "$1" && pwd -P)
build=$2
mkdir -p "$build"
build=$(cd "$build" && pwd -P)

# Resolved paths: the installed tool finds its data through /proc/self/exe, which has no
# symbolic links in it.
prefix=$(cd "$(mktemp -d "${TMPDIR:-/tmp}/vorm-prefix-XXXXXX")" && pwd -P)
work=$(cd "$(mktemp -d "${TMPDIR:-/tmp}/vorm-package-XXXXXX")" && pwd -P)
trap 'rm -rf "$prefix" "$work"' EXIT

cc=${CC:-cc}
cxx=${CXX:-c++}
python=${PYTHON:-/usr/bin/python3}
step() { echo "-- $*"; }
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

step "build and install into $prefix"
cmake -S "$src" -B "$build/vorm" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORM_BUILD_TESTS=OFF \
  -DVORM_BUILD_BENCH=OFF -DVORM_BUILD_FUZZ=OFF -DVORM_BUILD_PYTHON=ON \
  -DPython3_EXECUTABLE="$python" -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build "$build/vorm" -j 2 >/dev/null
cmake --install "$build/vorm" >/dev/null

step "installed layout"
libdir=$prefix/lib
include=$prefix/include/vorm
# The public headers as the build states them (every header of the library's folders but those
# under detail/), and the generated export macros.
mapfile -t headers < "$build/vorm/public_headers.txt"
headers+=(vorm_export.h)
[ "${#headers[@]}" -gt 10 ] || fail "no public header list in $build/vorm/public_headers.txt"
for f in bin/kintrel bin/kintrel-profile bin/kintrel-preview lib/libvorm.a lib/libvorm.so share/vorm_lib/g16_gjf/keyword.yaml \
         lib/cmake/vorm/vorm-config.cmake lib/cmake/vorm/vorm-config-version.cmake \
         lib/cmake/vorm/vorm-targets.cmake lib/pkgconfig/vorm.pc; do
  [ -e "$prefix/$f" ] || fail "$f not installed"
done
for h in "${headers[@]}"; do
  [ -f "$include/$h" ] || fail "include/vorm/$h not installed"
done
installed=$(cd "$include" && find . -type f | sed 's|^\./||' | sort)
expected=$(printf '%s\n' "${headers[@]}" | sort)
[ "$installed" = "$expected" ] || fail "installed headers differ from the public list:
$(diff <(echo "$expected") <(echo "$installed") || true)"
# Each public header stands on its own; the C header is C99 as well as C++.
for h in "${headers[@]}"; do
  "$cxx" -std=c++17 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I"$include" -x c++ \
    "$include/$h" || fail "$h does not compile on its own"
done
"$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I"$include" -x c \
  "$include/g16/gjf/gjf_editor_c.h" || fail "gjf_editor_c.h is not valid C99"
exported=$(nm -D -C --defined-only "$libdir/libvorm.so")
grep -q ' T gjf_multi_editor_save_to_file$' <<<"$exported" \
  || fail "libvorm.so does not export the C interface"
grep -q ' T vorm::g16::gjf::GJFParser::parse_string(' <<<"$exported" \
  || fail "libvorm.so does not export the C++ interface"
for f in parse_log_file parse_log_string is_gaussian_output to_geometry; do
  grep -q " T vorm::g16::log::$f(" <<<"$exported" \
    || fail "libvorm.so does not export the output reader's $f"
done
for f in make_gic_scan add_gic_scan read_structure table_rows save_preview parse_scan_specs; do
  grep -q " T vorm::scan::$f(" <<<"$exported" || fail "libvorm.so does not export the scan's $f"
done
grep -q ' T vorm::g16::log::profile_points(' <<<"$exported" \
  || fail "libvorm.so does not export profile_points"
for f in select_points output_grid grid_path lowest_path energy_grid ts_guess_job; do
  grep -q " T vorm::profile::$f(" <<<"$exported" || fail "libvorm.so does not export the profile's $f"
done
grep -q ' V typeinfo for vorm::g16::log::LogParseException$' <<<"$exported" \
  || fail "libvorm.so does not export the output reader's exception"
internal='vorm::detail::|vorm::g16::gjf::sections::|vorm::scan::(route_keywords|prepare_route_for_gic)|vorm::profile::svg::'
if grep -E "$internal" <<<"$exported"; then
  fail "libvorm.so exports internal functions"
fi

step "find_package(vorm) consumer"
cmake -S "$src/tests/package/cmake_consumer" -B "$work/cmake_consumer" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/cmake_consumer" >/dev/null
"$work/cmake_consumer/cxx_consumer"
"$work/cmake_consumer/cxx_shared_consumer"
"$work/cmake_consumer/c_consumer"

step "pkg-config consumer"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
[ "$(pkg-config --variable=libdir vorm)" -ef "$libdir" ] || fail "vorm.pc points elsewhere"
read -r -a cflags <<<"$(pkg-config --cflags vorm)"
read -r -a libs <<<"$(pkg-config --libs vorm)"
read -r -a static_libs <<<"$(pkg-config --static --libs vorm | sed 's/-lvorm\b/-l:libvorm.a/')"
consumer=$src/tests/package/pkgconfig_consumer/main.c
# No -rpath of our own: the .pc file's flags must be enough to run the program.
"$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror "${cflags[@]}" "$consumer" "${libs[@]}" \
  -o "$work/pc_shared"
env -u LD_LIBRARY_PATH "$work/pc_shared"
"$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror "${cflags[@]}" "$consumer" "${static_libs[@]}" \
  -o "$work/pc_static"
if readelf -d "$work/pc_static" | grep -q 'libvorm\.so'; then fail "static consumer uses libvorm.so"; fi
"$work/pc_static"
# A C++ program on the static library through pkg-config: Libs.private brings zlib.
"$cxx" -std=c++17 -Wall -Wextra -Wpedantic -Werror "${cflags[@]}" \
  "$src/tests/package/cmake_consumer/main.cpp" "${static_libs[@]}" -o "$work/pc_static_cxx"
if readelf -d "$work/pc_static_cxx" | grep -q 'libvorm\.so'; then
  fail "static C++ consumer uses libvorm.so"
fi
"$work/pc_static_cxx" >/dev/null

step "C test against the installed header and libvorm.so"
c_test() {
  "$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror -I"$include" "$src/tests/c/$1.c" \
    -L"$libdir" -lvorm -Wl,-rpath,"$libdir" -o "$work/$1"
}
c_test gjf_editor_c_test
(cd "$work" && "$work/gjf_editor_c_test")
c_test gjf_editor_c_locale_test
mkdir -p "$work/locales"
if command -v localedef >/dev/null &&
   localedef -i de_DE -f UTF-8 "$work/locales/de_DE.UTF-8" 2>/dev/null; then
  LOCPATH=$work/locales LC_ALL=de_DE.UTF-8 "$work/gjf_editor_c_locale_test"
else
  echo "   comma-decimal locale test skipped: localedef could not build de_DE.UTF-8"
fi

step "examples"
expected_out=$src/examples/c/two_jobs_frozen.gjf
# Built as its header comment says, and run without LD_LIBRARY_PATH.
"$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror "${cflags[@]}" \
  "$src/examples/c/freeze_heavy_atoms.c" "${libs[@]}" -o "$work/example_c"
env -u LD_LIBRARY_PATH "$work/example_c" "$src/examples/c/two_jobs.gjf" "$work/example_c.gjf"
cmp "$work/example_c.gjf" "$expected_out" || fail "C example wrote an unexpected file"
pysite=$prefix/lib/python3/dist-packages
PYTHONPATH=$pysite "$python" "$src/examples/python/freeze_heavy_atoms.py" \
  "$src/examples/c/two_jobs.gjf" "$work/example_python.gjf"
cmp "$work/example_python.gjf" "$expected_out" || fail "Python example wrote an unexpected file"

step "installed kintrel finds keyword.yaml from another working directory"
yaml=$prefix/share/vorm_lib/g16_gjf/keyword.yaml
elsewhere=$work/elsewhere
mkdir -p "$elsewhere"
# The library's search, run by a program placed beside the installed kintrel.
cp "$work/cmake_consumer/cxx_consumer" "$prefix/bin/vorm_keyword_probe"
found=$(cd "$elsewhere" && env -u VORM_G16_KEYWORD_YAML "$prefix/bin/vorm_keyword_probe" --keyword-path)
rm "$prefix/bin/vorm_keyword_probe"
[ "$found" = "$yaml" ] || fail "search beside bin/ found '$found', expected '$yaml'"
# kintrel itself works from there (its geometry option checks need no classification, so it
# may never open the file; the probe above runs the very search it would use).
cp "$src/examples/c/two_jobs.gjf" "$work/input.gjf"
out=$(cd "$elsewhere" && env -u VORM_G16_KEYWORD_YAML "$prefix/bin/kintrel" "$work/input.gjf" \
  1-2=2.5) || fail "installed kintrel failed"
case $out in
  "RC1Cl2(NSteps=10,"*) ;;
  *) fail "installed kintrel printed: $out" ;;
esac

step "installed programs run without LD_LIBRARY_PATH"
project_version=$(sed -n 's/^project(vorm VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
for program in kintrel kintrel-profile kintrel-preview; do
  readelf -d "$prefix/bin/$program" | grep -E 'R(UN)?PATH' | grep -qF '$ORIGIN/../lib' \
    || fail "bin/$program has no install RPATH \$ORIGIN/../lib"
  if env -u LD_LIBRARY_PATH ldd "$prefix/bin/$program" | grep -q 'not found'; then
    fail "bin/$program misses a library: $(ldd "$prefix/bin/$program" | grep 'not found')"
  fi
  version=$(cd "$elsewhere" && env -u LD_LIBRARY_PATH "$prefix/bin/$program" --version) \
    || fail "installed $program --version failed"
  [ "$version" = "$program $project_version" ] \
    || fail "installed $program --version printed: $version"
done
# kintrel-profile on an output from an unrelated working directory: the table on stdout.
profile=$(cd "$elsewhere" && env -u LD_LIBRARY_PATH "$prefix/bin/kintrel-profile" \
  "$src/examples/sn2_scan.log" 2-1) || fail "installed kintrel-profile failed"
case $profile in
  "point  RC2Cl1  energy_hartree  relative_kcal_mol  converged"*) ;;
  *) fail "installed kintrel-profile printed: $profile" ;;
esac

step "the examples of README.md and docs/ on the installed tree"
# The pages build with the release preset, whose tree puts the programs at build/release/bin/;
# they call them by that path, and the documentation test runs them from this prefix instead,
# with the C and C++ programs of the library page built through pkg-config and the Python
# blocks on the installed package. Each shown output must be what they print.
grep -q '^cmake --workflow --preset release' "$src/README.md" \
  || fail "README no longer builds with the release preset"
grep -q '"binaryDir": "${sourceDir}/build/${presetName}"' "$src/CMakePresets.json" \
  || fail "the presets no longer build under build/<preset>"
(cd "$work" && env -u LD_LIBRARY_PATH "$python" "$src/tests/docs/docs_examples.py" \
  --source "$src" --bin "$prefix/bin" --python "$python" --python-path "$pysite" \
  --cc "$cc" --cxx "$cxx" --cflags="${cflags[*]}" --libs="${libs[*]}" \
  README.md docs/kintrel.md docs/kintrel-profile.md docs/kintrel-preview.md docs/python.md \
  docs/library.md) \
  || fail "an example of the documentation failed on the installed tree"

step "Python package installed under the prefix"
for f in __init__.py _ase.py _vorm.pyi py.typed; do
  [ -f "$pysite/vorm/$f" ] || fail "lib/python3/dist-packages/vorm/$f not installed"
done
module=$(find "$pysite/vorm" -name '_vorm*.so')
[ -n "$module" ] || fail "the compiled module vorm._vorm is not installed"
if ldd "$module" | grep -q 'libvorm'; then fail "vorm._vorm needs libvorm.so"; fi
found=$(cd "$elsewhere" && PYTHONPATH=$pysite "$python" -c 'import vorm; print(vorm.__file__)')
[ "$found" = "$pysite/vorm/__init__.py" ] || fail "python3 imported vorm from $found"
# Where the package goes for the prefixes Debian's python3 searches without PYTHONPATH.
for system_prefix in /usr /usr/local; do
  cmake -S "$src" -B "$build/prefix_probe" -G Ninja -DVORM_BUILD_TESTS=OFF -DVORM_BUILD_PYTHON=ON \
    -DPython3_EXECUTABLE="$python" -DCMAKE_INSTALL_PREFIX="$system_prefix" \
    -UVORM_PYTHON_INSTALL_DIR >/dev/null
  dir=$(sed -n 's/^VORM_PYTHON_INSTALL_DIR:STRING=//p' "$build/prefix_probe/CMakeCache.txt")
  "$python" -c 'import sys; sys.exit(sys.argv[1] not in sys.path)' "$system_prefix/$dir" \
    || fail "for the prefix $system_prefix the package would go to $system_prefix/$dir, not on $python's path"
done
(cd "$work" && PYTHONPATH=$pysite VORM_SOURCE_DIR=$src VORM_KINTREL=$prefix/bin/kintrel \
  "$python" -m pytest -q -p no:cacheprovider "$src/tests/python") \
  || fail "the Python tests failed on the installed package"

step "pip install from the source tree into a venv, offline"
"$python" -m venv --system-site-packages "$work/venv"
PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 "$work/venv/bin/pip" install -q \
  --no-build-isolation "$src" || fail "pip install of the source tree failed"
found=$(cd "$work" && "$work/venv/bin/python" -c 'import vorm; print(vorm.__file__)')
case $found in
  "$work/venv/"*) ;;
  *) fail "the venv imported vorm from $found" ;;
esac
(cd "$work" && VORM_SOURCE_DIR=$src VORM_KINTREL=$prefix/bin/kintrel \
  "$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$src/tests/python") \
  || fail "the Python tests failed on the package pip installed"

echo "-- package checks passed"
