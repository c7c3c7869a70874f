// Route keywords as Gaussian reads them, and the route a job needs for the scan block.
#include "scan/detail/gaussian_route.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace scan = vorm::scan;

using Words = std::vector<std::string>;

std::vector<std::string> optionsOf(const Words& words, const scan::RouteKeyword& keyword) {
  std::vector<std::string> out;
  for (const auto& option : keyword.options) out.push_back(scan::option_text(words, option));
  return out;
}

TEST(RouteKeywords, SplitsNamesAndOptionNames) {
  const Words words = {"#p",
                       "b3lyp/6-31g(d)",
                       "Opt=(TS,CalcFC,MaxCycles=50)",
                       "geom=check",
                       "opt(z)",
                       "scrf=(smd,",
                       "solvent=water)",
                       "freq"};
  const auto keywords = scan::route_keywords(words);
  ASSERT_EQ(keywords.size(), 6u);
  EXPECT_EQ(keywords[0].name, "b3lyp/6-31g");
  EXPECT_EQ(keywords[1].name, "opt");
  EXPECT_EQ(optionsOf(words, keywords[1]), (std::vector<std::string>{"TS", "CalcFC", "MaxCycles"}));
  EXPECT_EQ(keywords[2].name, "geom");
  EXPECT_EQ(optionsOf(words, keywords[2]), std::vector<std::string>{"check"});
  EXPECT_EQ(optionsOf(words, keywords[3]), std::vector<std::string>{"z"});
  // A blank inside the parentheses: the keyword runs on into the next word.
  EXPECT_EQ(keywords[4].name, "scrf");
  EXPECT_EQ(keywords[4].first_word, 5u);
  EXPECT_EQ(keywords[4].last_word, 6u);
  EXPECT_EQ(optionsOf(words, keywords[4]), (std::vector<std::string>{"smd", "solvent"}));
  EXPECT_EQ(keywords[5].name, "freq");
  EXPECT_TRUE(keywords[5].options.empty());
  // The route's first word may carry a keyword after its "#".
  EXPECT_EQ(scan::route_keywords({"#opt"}).front().name, "opt");
  EXPECT_TRUE(scan::route_keywords({"#N"}).empty());
  EXPECT_FALSE(scan::route_keywords({"opt=(ts"}).front().closed);
}

TEST(RouteKeywords, ReadsTheLinesOfARouteAndBlanksAroundEquals) {
  // A route of three lines that each start with "#", as an output echoes it; the "#" of a
  // line, alone or with a print level, is no keyword and no part of one.
  const Words echoed = {"#p", "gfinput",    "iop(6/7=3)", "#HF/6-31G*", "pop=full",
                        "#",  "guess=read", "#P",         "#SP"};
  Words names;
  for (const auto& keyword : scan::route_keywords(echoed)) names.push_back(keyword.name);
  EXPECT_EQ(names, (Words{"gfinput", "iop", "hf/6-31g*", "pop", "guess", "sp"}));
  // "Opt = Tight", as ASE writes it, is one keyword over three words.
  struct Case {
    Words words;
    std::size_t last_word;
    Words options;
  };
  const Case cases[] = {
      {{"Opt", "=", "Tight", "hf"}, 2, {"Tight"}},
      {{"Opt=", "Tight", "hf"}, 1, {"Tight"}},
      {{"Opt", "=Tight", "hf"}, 1, {"Tight"}},
      {{"Opt", "=", "(Tight,", "MaxCyc=5)", "hf"}, 3, {"Tight", "MaxCyc"}},
      {{"Opt", "Tight", "hf"}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const auto keywords = scan::route_keywords(c.words);
    ASSERT_FALSE(keywords.empty());
    EXPECT_EQ(keywords[0].name, "opt");
    EXPECT_EQ(keywords[0].last_word, c.last_word);
    EXPECT_EQ(optionsOf(c.words, keywords[0]), c.options);
    EXPECT_EQ(keywords.back().name, "hf");
  }
}

TEST(RouteKeywords, FindCheckpointGeometryUnitsAndCoordinateSections) {
  const std::pair<Words, std::string> checkpoint[] = {
      {{"#", "hf", "geom=check"}, "geom=check"},
      {{"#", "Geom=Checkpoint"}, "Geom=Checkpoint"},
      {{"#", "geom=(allcheck,", "modred)"}, "geom=(allcheck, modred)"},
      {{"#", "geom=AllChk"}, "geom=AllChk"},
      {{"#", "geom=allcheckpoint"}, "geom=allcheckpoint"},
      {{"#", "geom=connectivity"}, ""},
      {{"#", "guess=check"}, ""},
      {{"#", "geom=chec"}, ""},
  };
  for (const auto& [words, word] : checkpoint) {
    SCOPED_TRACE(words.back());
    EXPECT_EQ(scan::checkpoint_geometry_word(words), word);
  }
  EXPECT_TRUE(scan::coordinates_in_bohr({"#", "Units=Bohr"}));
  EXPECT_TRUE(scan::coordinates_in_bohr({"#", "units(au,deg)"}));
  EXPECT_TRUE(scan::coordinates_in_bohr({"#", "UNITS=(AU)"}));
  EXPECT_FALSE(scan::coordinates_in_bohr({"#", "units=ang"}));
  EXPECT_FALSE(scan::coordinates_in_bohr({"#", "scrf=(bohr)"}));
  for (const Words& words : std::vector<Words>{{"#", "opt=modredundant"},
                                               {"#", "Opt=(TS,ModRed)"},
                                               {"#", "opt", "geom=addredundant"},
                                               {"#", "opt(addgic)"},
                                               {"#", "opt=ReadAllGIC"}}) {
    SCOPED_TRACE(words.back());
    EXPECT_TRUE(scan::has_coordinate_section(words));
  }
  EXPECT_FALSE(scan::has_coordinate_section({"#", "opt=(ts,calcfc)"}));
  EXPECT_FALSE(scan::has_coordinate_section({"#", "scf=modred"}));
}

struct RouteCase {
  Words in;
  Words out;
};

// One opt keyword: addgic joins the existing opt word as its last option, ModRedundant
// and AddRedundant become addgic where they stand.
const RouteCase kRoutes[] = {
    {{"#", "hf/3-21g"}, {"#", "hf/3-21g", "opt(addgic)"}},
    {{"#", "opt", "hf/3-21g"}, {"#", "opt(addgic)", "hf/3-21g"}},
    {{"#p", "Opt=TS", "hf"}, {"#p", "Opt=(TS,addgic)", "hf"}},
    {{"#", "opt=(ts,calcfc)"}, {"#", "opt=(ts,calcfc,addgic)"}},
    {{"#", "Opt(TS)"}, {"#", "Opt(TS,addgic)"}},
    {{"#", "OPT=()"}, {"#", "OPT=(addgic)"}},
    {{"#", "opt="}, {"#", "opt=(addgic)"}},
    {{"#opt", "hf"}, {"#opt(addgic)", "hf"}},
    {{"#", "opt[ts]"}, {"#", "opt[ts,addgic]"}},
    // Only the first opt keyword takes it.
    {{"#", "opt=ts", "opt=calcfc"}, {"#", "opt=(ts,addgic)", "opt=calcfc"}},
    // Already there, in any letter case.
    {{"#", "Opt(AddGIC,MaxCycles=50)"}, {"#", "Opt(AddGIC,MaxCycles=50)"}},
    {{"#", "opt=ADDGIC"}, {"#", "opt=ADDGIC"}},
    {{"#", "opt=readallgic"}, {"#", "opt=readallgic"}},
    // The old-format options give way to addgic.
    {{"#", "opt=modredundant"}, {"#", "opt=addgic"}},
    {{"#", "Opt=(TS,ModRedundant)"}, {"#", "Opt=(TS,addgic)"}},
    {{"#", "opt=(modred,ts)"}, {"#", "opt=(addgic,ts)"}},
    {{"#", "opt=AddRedundant"}, {"#", "opt=addgic"}},
    {{"#", "opt=(ts,", "modredundant)"}, {"#", "opt=(ts,", "addgic)"}},
    // Carried by geom: the opt word gets no second addgic.
    {{"#", "opt", "geom=modredundant"}, {"#", "opt", "geom=addgic"}},
    {{"#", "opt=ts", "geom=(check,modred)"}, {"#", "opt=ts", "geom=(check,addgic)"}},
    {{"#", "geom=addgic", "hf"}, {"#", "geom=addgic", "hf", "opt"}},
    // A blank splits the options: appended as a word of its own.
    // A blank split the options: the word that closes them takes addgic.
    {{"#", "opt=(ts,", "calcfc)"}, {"#", "opt=(ts,", "calcfc,addgic)"}},
    {{"#", "Opt(Tight", "MaxCyc=100)", "b3lyp"}, {"#", "Opt(Tight", "MaxCyc=100,addgic)", "b3lyp"}},
    {{"#", "opt=(modredundant,", "tight)"}, {"#", "opt=(addgic,", "tight)"}},
    {{"#", "opt=(ts"}, {"#", "opt=(ts", "opt(addgic)"}},
    // Values and other keywords are left alone.
    {{"#", "opt=(maxcycles=modred)", "scf=modred"},
     {"#", "opt=(maxcycles=modred,addgic)", "scf=modred"}},
    {{"#", "optics"}, {"#", "optics", "opt(addgic)"}},
    // POpt and FOpt are opt keywords; ASE writes the first with its options split.
    {{"#", "POpt(Tight,", "MaxCyc=100)/Integral=Ultrafine"},
     {"#", "POpt(Tight,", "MaxCyc=100,addgic)/Integral=Ultrafine"}},
    {{"#", "popt", "hf"}, {"#", "popt(addgic)", "hf"}},
    {{"#", "FOpt=Tight"}, {"#", "FOpt=(Tight,addgic)"}},
    {{"#p", "POpt=ModRedundant"}, {"#p", "POpt=addgic"}},
    {{"#", "fopt", "geom=modredundant"}, {"#", "fopt", "geom=addgic"}},
    // Blanks around the "=": one keyword, written back as one word.
    {{"#", "Opt", "=", "Tight", "hf"}, {"#", "Opt=(Tight,addgic)", "hf"}},
    {{"#", "Opt=", "Tight"}, {"#", "Opt=(Tight,addgic)"}},
    {{"#", "Opt", "=Tight"}, {"#", "Opt=(Tight,addgic)"}},
    {{"#", "Opt", "=", "(Tight,", "MaxCyc=5)"}, {"#", "Opt=(Tight,", "MaxCyc=5,addgic)"}},
    {{"#", "Opt", "=", "ModRedundant"}, {"#", "Opt=addgic"}},
    // An opt keyword on a later line of the route, after its "#".
    {{"#p", "b3lyp/6-31g(d)", "#opt=tight"}, {"#p", "b3lyp/6-31g(d)", "#opt=(tight,addgic)"}},
    {{"#p", "b3lyp/6-31g(d)", "#Opt"}, {"#p", "b3lyp/6-31g(d)", "#Opt(addgic)"}},
};

TEST(PrepareRouteForGic, MergesIntoOneOptKeyword) {
  for (const auto& c : kRoutes) {
    std::string trace;
    for (const auto& w : c.in) trace += w + " ";
    SCOPED_TRACE(trace);
    Words words = c.in;
    scan::prepare_route_for_gic(words);
    EXPECT_EQ(words, c.out);
  }
}

}  // namespace

TEST(RouteForTsSearch, ReplacesTheOptOptionsAndAddsFreq) {
  struct Case {
    Words route;
    Words want;
  };
  const Case cases[] = {
      {{"#p", "b3lyp/6-31g(d)", "opt=modredundant"},
       {"#p", "b3lyp/6-31g(d)", "opt=(ts,calcfc,noeigentest)", "freq"}},
      {{"#p", "opt(addgic)", "b3lyp/6-31g(d)", "freq=noraman"},
       {"#p", "opt=(ts,calcfc,noeigentest)", "b3lyp/6-31g(d)", "freq=noraman"}},
      // Options that only tune the optimiser stay; a Hessian, another kind of search, a
      // restart and coordinate modifications go.
      {{"#", "Opt=(ModRed,MaxCycles=200,CalcAll,Tight,ReadFC)", "hf/sto-3g"},
       {"#", "Opt=(ts,calcfc,noeigentest,MaxCycles=200,Tight)", "hf/sto-3g", "freq"}},
      {{"#p", "opt=(qst2,", "eigentest,", "restart,", "maxstep=5)", "mp2/cc-pvdz", "Frequency"},
       {"#p", "opt=(ts,calcfc,noeigentest,maxstep=5)", "mp2/cc-pvdz", "Frequency"}},
      {{"#opt=ts", "hf"}, {"#opt=(ts,calcfc,noeigentest)", "hf", "freq"}},
      // An unrelaxed scan has no opt keyword: its Scan keyword goes, a TS search comes.
      {{"#p", "b3lyp/sto-3g", "Scan", "geom=nocrowd"},
       {"#p", "b3lyp/sto-3g", "geom=nocrowd", "opt=(ts,calcfc,noeigentest)", "freq"}},
      // The job writes its own coordinates: geometry from the checkpoint file goes.
      {{"#", "opt", "hf", "geom=(check,connectivity)", "guess=read"},
       {"#", "opt=(ts,calcfc,noeigentest)", "hf", "geom=(connectivity)", "guess=read", "freq"}},
      {{"#", "opt", "hf", "geom=allcheck"}, {"#", "opt=(ts,calcfc,noeigentest)", "hf", "freq"}},
      {{"#", "opt=addgic", "geom=addgic", "hf"},
       {"#", "opt=(ts,calcfc,noeigentest)", "hf", "freq"}},
      // Gaussian takes one opt keyword; a second one goes.
      {{"#", "opt", "opt=tight", "hf"}, {"#", "opt=(ts,calcfc,noeigentest)", "hf", "freq"}},
      {{"#", "POpt=(Tight,ModRedundant)", "hf", "#opt"},
       {"#", "POpt=(ts,calcfc,noeigentest,Tight)", "hf", "freq"}},
      {{"#p", "hf", "Opt", "=", "ModRedundant"},
       {"#p", "hf", "Opt=(ts,calcfc,noeigentest)", "freq"}},
  };
  for (const auto& c : cases) {
    std::string route;
    for (const auto& word : c.route) route += word + " ";
    SCOPED_TRACE(route);
    EXPECT_EQ(scan::ts_search_route(c.route), c.want);
  }
}

TEST(RouteForTsSearch, FindsBasisSetsReadFromTheInput) {
  const std::pair<Words, std::string> cases[] = {
      {{"#p", "b3lyp/gen", "opt"}, "b3lyp/gen"},
      {{"#p", "B3LYP/GenECP", "opt"}, "B3LYP/GenECP"},
      {{"#p", "mp2", "gen", "6d"}, "gen"},
      {{"#p", "oniom(b3lyp/gen:pm6)"}, "oniom(b3lyp/gen:pm6)"},
      {{"#p", "b3lyp/6-31g(d)", "ExtraBasis"}, "ExtraBasis"},
      {{"#p", "b3lyp/lanl2dz", "pseudo=read"}, "pseudo=read"},
      {{"#p", "b3lyp/6-31g(d)", "opt"}, ""},
      {{"#p", "b3lyp/def2tzvp", "pseudo=lanl2"}, ""},
      {{"#p", "general"}, ""},
  };
  for (const auto& [words, word] : cases) {
    SCOPED_TRACE(word);
    EXPECT_EQ(scan::basis_from_input_word(words), word);
  }
  EXPECT_TRUE(scan::reads_guess_from_checkpoint({"#", "hf", "guess=read"}));
  EXPECT_TRUE(scan::reads_guess_from_checkpoint({"#", "hf", "Guess=(Read,Always)"}));
  EXPECT_FALSE(scan::reads_guess_from_checkpoint({"#", "hf", "guess=mix", "geom=check"}));
}

TEST(RouteForOwnCoordinates, DropsCheckpointGeometryAndBohr) {
  struct Case {
    Words route;
    Words want;
  };
  const Case cases[] = {
      {{"#p", "mp2/6-31g(d)", "geom=check", "guess=read"}, {"#p", "mp2/6-31g(d)", "guess=read"}},
      {{"#", "geom=(AllCheck,NoCrowd)", "hf"}, {"#", "geom=(NoCrowd)", "hf"}},
      {{"#", "hf", "Geom=Step=3"}, {"#", "hf"}},
      {{"#", "hf", "units=bohr"}, {"#", "hf"}},
      {{"#", "hf", "Units=(AU,Deg)"}, {"#", "hf", "Units=(Deg)"}},
      {{"#geom=check", "hf"}, {"#", "hf"}},
      // Everything else stays as written, coordinate modifications included.
      {{"#p", "opt=modredundant", "geom=connectivity", "units=ang", "scrf=(smd,", "solvent=water)"},
       {"#p", "opt=modredundant", "geom=connectivity", "units=ang", "scrf=(smd,",
        "solvent=water)"}},
  };
  for (const auto& c : cases) {
    std::string route;
    for (const auto& word : c.route) route += word + " ";
    SCOPED_TRACE(route);
    EXPECT_EQ(scan::route_for_own_coordinates(c.route), c.want);
  }
}

// What an output does not echo: the sections these words make Gaussian read.
TEST(SectionReadingWords, NamesEachWordThatReadsAnInputSection) {
  const std::pair<Words, Words> cases[] = {
      {{"#p", "b3lyp/Gen", "pseudo=read", "opt"}, {"Gen", "pseudo=read"}},
      {{"#p", "oniom(b3lyp/genecp:pm6)"}, {"genecp"}},
      {{"#p", "b3lyp/6-31g(d)", "ExtraBasis", "ExtraDensityBasis"},
       {"ExtraBasis", "ExtraDensityBasis"}},
      {{"#p", "hf/3-21g", "charge"}, {"charge"}},
      {{"#p", "hf/3-21g", "Charge=Angstroms"}, {"Charge=Angstroms"}},
      {{"#p", "hf/3-21g", "charge=check"}, {}},
      {{"#", "b3lyp/6-31g", "scrf=(smd,read)"}, {"scrf=read"}},
      {{"#", "b3lyp/6-31g", "scrf=(smd,solvent=water)"}, {}},
      {{"#", "oniom(b3lyp/6-31g:amber)", "geom=connectivity"}, {"geom=connectivity"}},
      {{"#", "hf", "guess=(read,alter)", "Guess=Cards"}, {"guess=alter", "Guess=Cards"}},
      {{"#", "hf", "opt=(readfreeze,tight)", "freq=(readisotopes)"},
       {"opt=readfreeze", "freq=readisotopes"}},
      {{"#", "hf", "pop=(mk,readradii)", "pop=nboread", "nmr=readatoms"},
       {"pop=readradii", "pop=nboread", "nmr=readatoms"}},
      {{"#", "hf", "massage", "output=wfx", "field=read"}, {"massage", "output=wfx", "field=read"}},
      {{"#", "hf", "Opt(Tight", "ReadFreeze)"}, {"Opt=ReadFreeze"}},
      {{"#", "hf/gen", "pseudo=cards", "hf/gen"}, {"gen", "pseudo=cards"}},
      {{"#p", "b3lyp/6-31g(d)", "opt", "freq", "general", "generate"}, {}},
  };
  for (const auto& [route, words] : cases) {
    SCOPED_TRACE(::testing::PrintToString(route));
    EXPECT_EQ(scan::section_reading_words(route), words);
  }
}

// The copy of a job kintrel writes optimises: what cannot stand beside opt goes, as written.
TEST(RemoveNonOptimisationJobTypes, TakesOutJobTypesAndKeepsTheRest) {
  struct Case {
    Words route;
    Words kept;
    Words removed;
  };
  const Case cases[] = {
      {{"#p", "sp", "b3lyp/6-31g(d)"}, {"#p", "b3lyp/6-31g(d)"}, {"sp"}},
      {{"#SP", "hf"}, {"#", "hf"}, {"SP"}},
      {{"#p", "IRC=(CalcFC,", "MaxPoints=10)", "hf"}, {"#p", "hf"}, {"IRC=(CalcFC,MaxPoints=10)"}},
      {{"#", "hf", "Scan", "ircmax=(calcfc)", "bomd", "admp", "force", "stable=opt", "volume",
        "polar", "freq"},
       {"#", "hf", "freq"},
       {"Scan", "ircmax=(calcfc)", "bomd", "admp", "force", "stable=opt", "volume", "polar"}},
      {{"#", "hf", "guess=only"}, {"#", "hf"}, {"guess=only"}},
      {{"#", "hf", "Guess=(Only,Local)"}, {"#", "hf", "Guess=(Local)"}, {"Guess=Only"}},
      {{"#", "hf", "density=checkpoint"}, {"#", "hf"}, {"density=checkpoint"}},
      {{"#", "mp2", "density=current"}, {"#", "mp2", "density=current"}, {}},
      {{"#", "opt", "freq", "hf", "scanning"}, {"#", "opt", "freq", "hf", "scanning"}, {}},
      // On a later line of the route its "#" goes with it.
      {{"#p", "gfinput", "iop(6/7=3)", "#HF/6-31G*", "pop=full", "#SP", "guess=read"},
       {"#p", "gfinput", "iop(6/7=3)", "#HF/6-31G*", "pop=full", "guess=read"},
       {"SP"}},
      {{"#p", "hf", "#guess=(only,local)"}, {"#p", "hf", "guess=(local)"}, {"guess=only"}},
      {{"#p", "hf", "Guess", "=", "Only"}, {"#p", "hf"}, {"Guess=Only"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.route));
    Words route = c.route;
    EXPECT_EQ(scan::remove_non_optimisation_job_types(route), c.removed);
    EXPECT_EQ(route, c.kept);
  }
}

TEST(RouteWithoutCoordinateSection, OptStaysAnOptimisation) {
  const std::pair<Words, Words> cases[] = {
      {{"#", "opt=modredundant", "hf"}, {"#", "opt", "hf"}},
      {{"#", "opt=(modredundant,tight)", "hf"}, {"#", "opt=(tight)", "hf"}},
      {{"#opt(addgic)", "hf"}, {"#opt", "hf"}},
      {{"#", "opt", "geom=(modredundant)", "hf"}, {"#", "opt", "hf"}},
      {{"#", "opt=(ts,calcfc)", "geom=(connectivity,addgic)"},
       {"#", "opt=(ts,calcfc)", "geom=(connectivity)"}},
      {{"#", "opt=tight", "hf"}, {"#", "opt=tight", "hf"}},
  };
  for (const auto& [route, want] : cases) {
    SCOPED_TRACE(::testing::PrintToString(route));
    EXPECT_EQ(scan::route_without_coordinate_section(route), want);
  }
}
