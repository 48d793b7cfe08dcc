// The texture-unit table against the samplers the assembled shader texts declare: every
// sampler of the main program has an entry, the pre and state programs declare no other,
// and no two entries share a unit. No GL.
#include "pass/texture_units.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "fxbase/shader_assembly.h"
#include "kit/gl_state.h"
#include "kit/plugin.h"

namespace {

const std::string kEffect = "void main() { fragColor = srcPM(i_uv / maxUV); }\n";

std::set<std::string> declaredSamplers(const std::string& text) {
  static const std::regex declaration(R"(uniform\s+sampler2D\s+(\w+)\s*;)");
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

}  // namespace
