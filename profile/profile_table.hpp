// The profile as kintrel-profile prints it and writes it with --csv.
#ifndef VORM_PROFILE_PROFILE_TABLE_HPP
#define VORM_PROFILE_PROFILE_TABLE_HPP

#include <string>

#include "profile/profile.hpp"
#include "vorm_export.h"

namespace vorm::profile {

/// Whether a point converged as the table, the CSV file and the path say it: "yes", "no", or
/// "-" for a step of a molecular dynamics trajectory, which is no optimised geometry, and for
/// a point whose optimisation the source does not hold (convergence_unknown).
VORM_EXPORT std::string converged_text(const Point& point);

/// The table printed on standard output: a heading line, then one line per point with the
/// point number, for a grid its cell (i and j, from 1), the columns (3 decimals; dihedrals in
/// (-180, 180]; "-" for a value the point has not), the energy in Hartree (8 decimals), the
/// relative energy in kcal/mol (2 decimals) and converged_text, right-aligned in columns two
/// blanks apart; "-" for both energies of a point without a usable_energy. No number reads
/// "-0.000".
VORM_EXPORT std::string format_table(const Profile& profile);

/// The same as CSV: "point,<column names>,energy_hartree,relative_kcal_mol,converged" (for a
/// grid "point,i,j,<column names>,..."), the columns and the relative energy with 6 decimals
/// (a value the point has not left empty), the energy in the shortest form that
/// reads back as the same double, converged as in the table. A point without a usable_energy
/// has its energy as read ("nan", "inf", "0") and an empty relative energy, which programs
/// that read CSV take for a missing number.
VORM_EXPORT std::string format_csv(const Profile& profile);

}  // namespace vorm::profile

#endif  // VORM_PROFILE_PROFILE_TABLE_HPP
