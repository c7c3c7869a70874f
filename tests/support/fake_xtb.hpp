// A stand-in for xtb that places atoms where its input asks, for the tests of grids: a chain
// H1-H2-H3 along z, its two distances held or scanned as the input file says.
#ifndef VORM_TESTS_SUPPORT_FAKE_XTB_HPP
#define VORM_TESTS_SUPPORT_FAKE_XTB_HPP

#include <string>

namespace vorm_test {

/// H1-H2-H3 in a line along z, H1-H2 0.74 and H2-H3 1.5 Angstrom, as XYZ with charge 0 and
/// multiplicity 2 leading the comment line.
inline const char* chainXyz() {
  return "3\n0 2 a chain of three hydrogens\nH 0 0 0\nH 0 0 0.74\nH 0 0 2.24\n";
}

/// A Python script standing in for xtb on the chain: reads its input as xtb would (each
/// distance held at its value, or where the structure has it; the scanned ones stepped
/// together) and writes one frame per point with the atoms exactly there, saying each
/// optimisation converged. `behaviour` is Python run before that, with `row` (a run that
/// scans H1-H2: a row of a grid) and `held` (each pair's held value) known, `fail(cause)` to
/// print xtb's error block and exit 1, `pause` (0) the seconds to wait after each frame, and
/// `after_frame(p)` called after frame p is written.
inline std::string chainXtbScript(const std::string& behaviour = "") {
  return "#!/usr/bin/python3\n"
         "import os, re, sys, time\n"
         "text = open('scan.inp').read()\n"
         "z = [float(line.split()[3]) for line in "
         "open('structure.xyz').read().splitlines()[2:] if line.strip()]\n"
         "now = {(1, 2): z[1] - z[0], (2, 3): z[2] - z[1]}\n"
         "held = {}\n"
         "for a, b, v in re.findall(r'distance: (\\d+), (\\d+), (\\S+)', text):\n"
         "    held[(int(a), int(b))] = now[(int(a), int(b))] if v == 'auto' else float(v)\n"
         "pairs = list(held)\n"
         "scans = [(int(k), float(s), float(e), int(n)) for k, s, e, n in "
         "re.findall(r'(\\d+): ([-\\d.]+), ([-\\d.]+), (\\d+)', text)]\n"
         "row = any(k == 1 for k, s, e, n in scans)\n"
         "rule = '#' * 72\n"
         "def fail(cause):\n"
         "    print(rule + '\\n[ERROR] Program stopped due to fatal error\\n-1- ' + cause + "
         "'\\n' + rule)\n"
         "    sys.exit(1)\n"
         "pause = 0\n"
         "def after_frame(p):\n"
         "    pass\n" +
         behaviour +
         "converged = '   *** GEOMETRY OPTIMIZATION CONVERGED AFTER 3 ITERATIONS ***\\n final "
         "structure:'\n"
         "print(converged)\n"
         "open('xtbscan.log', 'w').close()\n"
         "for p in range(scans[0][3]):\n"
         "    values = dict(held)\n"
         "    for k, s, e, n in scans:\n"
         "        values[pairs[k - 1]] = s + (e - s) * p / (n - 1)\n"
         "    a, b = values[(1, 2)], values[(2, 3)]\n"
         "    energy = -1.5 + 0.1 * (a - 0.74) ** 2 + 0.2 * (b - 1.5) ** 2\n"
         "    with open('xtbscan.log', 'a') as trajectory:\n"
         "        trajectory.write('3\\n energy: %.10f xtb: 6.5.1 (unknown)\\nH 0 0 0\\nH 0 0 "
         "%.10f\\nH 0 0 %.10f\\n' % (energy, a, a + b))\n"
         "    print(converged)\n"
         "    after_frame(p)\n"
         "    time.sleep(pause)\n";
}

}  // namespace vorm_test

#endif  // VORM_TESTS_SUPPORT_FAKE_XTB_HPP
