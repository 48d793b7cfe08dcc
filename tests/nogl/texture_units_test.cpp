// The texture-unit table against the samplers the shader texts declare: every sampler of
// the main program has a framework entry, the pre and state programs declare no other, no
// two framework entries share a unit, and every program the system builds finds each of
// its samplers in the table on a unit of its own. No GL.
#include "pass/texture_units.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "debris/program_texts.h"
#include "debris/materials.h"
#include "fxbase/shader_assembly.h"
#include "glsl_texts.h"
#include "kit/gl_state.h"
#include "kit/plugin.h"

namespace {

const std::string kEffect = "void main() { fragColor = srcPM(i_uv / maxUV); }\n";

std::set<std::string> declaredSamplers(const std::string& text) {
  static const std::regex declaration(R"(uniform\s+u?sampler2D\s+(\w+)\s*;)");
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

std::set<std::string> tableSamplers() {
  std::set<std::string> names;
  for (const pass::Sampler& s : pass::kFrameworkSamplers) names.insert(s.name);
  return names;
}

TEST(TextureUnits, TableNamesEverySamplerOfTheMainProgramAndNoOther) {
  // Every stage switched on, so that every sampler the wrapper can read is declared.
  const fx::AssemblySwitches all{true, true, true};
  const std::string text = std::string(kit::kFragmentPrelude) + fx::assembleMainText(kEffect, all);
  EXPECT_EQ(declaredSamplers(text), tableSamplers());
}

TEST(TextureUnits, PreAndStateProgramsReadOnlyTableSamplers) {
  const std::set<std::string> table = tableSamplers();
  for (const std::string& text : {fx::assemblePreText(kEffect), fx::assembleStateText(kEffect)}) {
    const std::set<std::string> declared = declaredSamplers(std::string(kit::kFragmentPrelude) + text);
    EXPECT_FALSE(declared.empty());
    for (const std::string& name : declared) EXPECT_EQ(table.count(name), 1u) << name;
  }
}

TEST(TextureUnits, EachSamplerHasAUnitOfItsOwnAmongTheOnesTheKitGuards) {
  // The kit's host state guard covers only these units.
  std::set<unsigned> units;
  for (const pass::Sampler& s : pass::kFrameworkSamplers) {
    EXPECT_LT(s.unit, kit::kTextureUnitsUsed) << s.name;
    EXPECT_TRUE(units.insert(s.unit).second) << s.name << " shares unit " << s.unit;
  }
}

// Every stage text embedded whole, and the texts the system puts together from pieces.
std::vector<std::pair<std::string, std::string>> programTexts() {
  std::vector<std::pair<std::string, std::string>> texts;
  for (unsigned i = 0; i < glsl::kAllCount; ++i) {
    const std::string text = glsl::kAll[i].text;
    if (text.rfind("#version", 0) == 0) texts.emplace_back(glsl::kAll[i].path, text);
  }
  texts.emplace_back("debris simulation", debris::simulationText());
  texts.emplace_back("debris atlas", debris::atlasText());
  texts.emplace_back("tile lists", debris::binsText());
  texts.emplace_back("composite of every piece", debris::compositeText());
  texts.emplace_back("piece pass", debris::pieceTableText());
  for (int row = 0; row < debris::kMaterialRowCount; ++row) {
    texts.emplace_back("composite of row " + std::to_string(row), debris::compositeTextForRow(row));
  }
  const std::string prelude = kit::kFragmentPrelude;
  texts.emplace_back("main", prelude + fx::assembleMainText(kEffect, fx::AssemblySwitches{true, true, true}));
  texts.emplace_back("pre", prelude + fx::assemblePreText(kEffect));
  texts.emplace_back("state", prelude + fx::assembleStateText(kEffect));
  texts.emplace_back("points", prelude + fx::assemblePointsText(kEffect));
  return texts;
}

// The table's unit of sampler `name`, if it has one.
std::optional<unsigned> unitOf(const std::string& name) {
  for (const pass::Sampler& s : pass::kFrameworkSamplers) {
    if (name == s.name) return s.unit;
  }
  for (const pass::Sampler& s : pass::kPassSamplers) {
    if (name == s.name) return s.unit;
  }
  return std::nullopt;
}

TEST(TextureUnits, EveryProgramFindsEachOfItsSamplersOnAUnitOfItsOwn) {
  const auto texts = programTexts();
  EXPECT_GT(texts.size(), 20u);
  for (const auto& [what, text] : texts) {
    SCOPED_TRACE(what);
    std::map<unsigned, std::string> units;
    for (const std::string& name : declaredSamplers(text)) {
      const std::optional<unsigned> unit = unitOf(name);
      ASSERT_TRUE(unit) << name << " is not in the table";
      const auto [at, added] = units.emplace(*unit, name);
      EXPECT_TRUE(added) << name << " shares unit " << *unit << " with " << at->second;
    }
  }
}

}  // namespace
