// Reading and rewriting a Gaussian route for scans: which keywords carry which options, the
// rewrites that let a job take the scan block (one opt keyword with addgic), and the routes
// of jobs made from an output. Internal to the library and the programs; not installed.
#ifndef VORM_SCAN_DETAIL_GAUSSIAN_ROUTE_HPP
#define VORM_SCAN_DETAIL_GAUSSIAN_ROUTE_HPP

#include <cstddef>
#include <string>
#include <vector>

namespace vorm::scan {

/// Where an option name sits: `length` bytes at `begin` of route word `word`.
struct RouteOption {
  std::size_t word = 0;
  std::size_t begin = 0;
  std::size_t length = 0;
};

/// One keyword of a route as Gaussian reads it: "Opt=(TS,CalcFC)" is the keyword "opt" with
/// the options "TS" and "CalcFC". A keyword whose parentheses stay open at the end of its
/// word ("opt=(ts," "calcfc)") spans the following words until they close, and one with
/// blanks around its "=" ("Opt" "=" "Tight") the words they split. A "#" that opens a line
/// of the route (an output echoes a route of several such lines as "#p opt #SP") is no part
/// of the keyword after it.
struct RouteKeyword {
  std::size_t first_word = 0;
  std::size_t last_word = 0;
  std::string name;                  ///< lower case, without the "#" of a line of the route
  std::vector<RouteOption> options;  ///< option names in order; values after "=" are not here
  bool closed = true;                ///< every parenthesis it opens closes again
};

/// The keywords of the route words, in order. Print-level words ("#", "#p", "#N", "#t")
/// give no keyword, wherever they stand.
std::vector<RouteKeyword> route_keywords(const std::vector<std::string>& words);

/// The text of one option as written.
std::string option_text(const std::vector<std::string>& words, const RouteOption& option);

/// The route keyword, as written, that takes the molecule from the checkpoint file
/// (Geom=Check, Checkpoint, AllCheck, AllCheckpoint or AllChk); empty when there is none.
std::string checkpoint_geometry_word(const std::vector<std::string>& words);

/// Whether the route reads coordinates in bohr (Units=Bohr or Units=AU).
bool coordinates_in_bohr(const std::vector<std::string>& words);

/// Whether the route's opt or geom keyword asks for a coordinate-modification section
/// (ModRedundant, AddRedundant, AddGIC or ReadAllGIC).
bool has_coordinate_section(const std::vector<std::string>& words);

/// The first opt or geom keyword, as written without the route's "#", that asks for a
/// coordinate-modification section ("opt=(modredundant,maxcycles=3)"); empty when none does.
std::string coordinate_section_word(const std::vector<std::string>& words);

/// Readies the route for a block of generalized internal coordinates: the option
/// ModRedundant or AddRedundant of opt (Opt, POpt or FOpt) or geom becomes addgic; then the
/// first opt keyword gains addgic as its last option (opt -> opt(addgic), Opt=TS ->
/// Opt=(TS,addgic), "Opt" "=" "Tight" -> Opt=(Tight,addgic),
/// opt=(ts,calcfc) -> opt=(ts,calcfc,addgic), Opt(TS) -> Opt(TS,addgic)). Nothing is added
/// where opt or geom already has AddGIC or ReadAllGIC; options that a blank split over
/// several words gain it in the word that closes them ("Opt(Tight" "MaxCyc=100)" ->
/// "Opt(Tight" "MaxCyc=100,addgic)"); "opt(addgic)" is appended when there is no opt keyword
/// or its parentheses never close ("opt" alone when geom carries the option).
void prepare_route_for_gic(std::vector<std::string>& words);

/// The route of a transition-state search started from the route of a scan or an
/// optimisation. The opt keyword becomes opt=(ts,calcfc,noeigentest,...) where "..." are the
/// options that only tune the optimiser (maxcycles=N, tight, gdiis, ...); options that ask for
/// a coordinate-modification section, a Hessian, another kind of stationary point or a
/// restart are left out. The Scan keyword goes, and so do geom options that take the
/// geometry from the checkpoint file or ask for coordinate modifications (an empty geom
/// goes with them). Without an opt keyword, opt=(ts,calcfc,noeigentest) is appended;
/// without a Freq keyword, "freq". Every other word stays as written.
std::vector<std::string> ts_search_route(const std::vector<std::string>& words);

/// The route of a job that gives its own Cartesian coordinates in Angstrom, made from the
/// route of another job (one whose output they come from): geom options that read the
/// molecule from the checkpoint file (Check, AllCheck, Step=N) and the bohr options of
/// Units (Bohr, AU) are left out, an emptied keyword with them. Every other word stays.
std::vector<std::string> route_for_own_coordinates(const std::vector<std::string>& words);

/// The route word, as written, that makes Gaussian read basis sets or pseudopotentials from
/// sections of the input (Gen, GenECP, ExtraBasis, Pseudo=Read, ...); empty without one.
std::string basis_from_input_word(const std::vector<std::string>& words);

/// Whether the route reads the initial guess from the checkpoint file (Guess=Read).
bool reads_guess_from_checkpoint(const std::vector<std::string>& words);

/// What in the route makes Gaussian read an input section that its output does not echo, as
/// written and each once: basis sets and pseudopotentials (Gen, GenECP, ExtraBasis,
/// ExtraDensityBasis, Pseudo=Read), point charges (Charge), solvent input (SCRF=Read), the
/// connectivity (Geom=Connectivity), orbitals and their changes (Guess=Cards, Guess=Alter),
/// atom lists and data (Opt=ReadFreeze, Freq=ReadIsotopes, Pop=ReadRadii, Pop=NBORead,
/// NMR=ReadAtoms, ...), Massage and Output=WFN. Empty when the route reads none.
std::vector<std::string> section_reading_words(const std::vector<std::string>& words);

/// The route without the options of opt and geom that ask for a coordinate-modification
/// section (ModRedundant, AddRedundant, AddGIC, ReadAllGIC): "opt=(modredundant,tight)" gives
/// "opt=(tight)", "opt=modredundant" gives "opt", a geom left empty goes.
std::vector<std::string> route_without_coordinate_section(const std::vector<std::string>& words);

/// Takes out of the route the job types that cannot stand beside an optimisation: the
/// keywords SP, Scan, IRC, IRCMax, BOMD, ADMP, Force, Stable, Volume and Polar, and the
/// options Only of Guess and Checkpoint of Density (their keyword with them when nothing
/// else is left). Freq stays. Returns what left, as written.
std::vector<std::string> remove_non_optimisation_job_types(std::vector<std::string>& words);

}  // namespace vorm::scan

#endif  // VORM_SCAN_DETAIL_GAUSSIAN_ROUTE_HPP
