// The set-up rules of the framework on small effects built right here (no GL is needed:
// constructors only build parameter lists and texts).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fxbase/fx_base.h"

namespace {

class SetupEffect : public fx::FXBase {
 public:
  SetupEffect(const std::vector<std::string>& ownParams, const std::string& text, int studio3D, int autoRow,
              int scopeKind) {
    for (const auto& name : ownParams) AddRangeParam(name, 0.0f, 1.0f, 0.5f);
    DefineEffect(text, studio3D, autoRow, scopeKind);
  }
  ffgl::FFResult Render(const kit::HostFrame&) override { return ffgl::FF_FAIL; }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& p : Params().all()) out.push_back(p.name);
    return out;
  }
  float defaultOf(const char* name) const {
    const int i = Params().find(name);
    return i < 0 ? -1.0f : Params().at(static_cast<std::uint32_t>(i)).defaultValue;
  }
};

const std::string kPlainText = "void main() { fragColor = srcPM(i_uv / maxUV); }\n";

const std::vector<std::string> kFullBlock = {"Motion_Mode", "Motion",   "Motion_Sens", "Motion_Decay", "Studio_3D",
                                             "Debris",      "Collide",  "Ground",      "Material",     "Edge_Smooth",
                                             "Inertia",     "Scope",    "Mask_Source", "Luma_Key",     "Render_Scale"};

TEST(DefineEffect, EffectWithoutParametersGetsTheWholeBlock) {
  SetupEffect fx({}, kPlainText, 1, 6, 2);
  EXPECT_EQ(fx.names(), kFullBlock);
  EXPECT_TRUE(fx.FrameworkMotion());
  EXPECT_TRUE(fx.Studio3DOffered());
  EXPECT_TRUE(fx.GenericInertia());
  EXPECT_EQ(fx.AutoDebrisRow(), 6);
}

TEST(DefineEffect, OwnMotionSensSuppressesTheFrameworkMotionControls) {
  struct Case {
    std::string ownName;
    bool frameworkMotion;
  };
  for (const Case& c : {Case{"Motion_Sens", false}, Case{"motion_sens", true}, Case{"Motion_Sens2", true},
                        Case{"Motion_Sen", true}}) {
    SCOPED_TRACE(c.ownName);
    SetupEffect fx({"Amount", c.ownName}, kPlainText, 1, 6, 2);
    EXPECT_EQ(fx.FrameworkMotion(), c.frameworkMotion);
    const std::size_t common = fx.names().size() - 2;
    EXPECT_EQ(common, c.frameworkMotion ? 15u : 11u);
    EXPECT_EQ(fx.Params().find("Motion_Mode") >= 0, c.frameworkMotion);
    // The framework's motion switch reaches the shader as the reveal define.
    EXPECT_NE(fx.FragmentShaderText().find(std::string("#define FX_MOTION_REVEAL ") + (c.frameworkMotion ? "1" : "0")),
              std::string::npos);
  }
}

TEST(DefineEffect, SetupValuesChooseStudio3DAutoRowAndScopeDefaults) {
  struct Case {
    int studio3D, autoRow, scopeKind;
    bool studio;
    int storedRow;
    float scope, maskSource;
  };
  const Case cases[] = {
      {0, 12, 2, false, 9, 0.0f, 0.0f},     // no Studio 3D, row held to 9, full frame + alpha
      {1, 6, 2, true, 6, 0.0f, 0.0f},       // the Nodeweave set-up
      {0x100, -5, 1, false, 0, 1.0f, 1.0f}, // only the low byte counts; row -5 stored as 0; person + luma key
      {0x101, 3, 0, true, 3, 1.0f, 0.0f},   // kind 0: person + alpha
      {2, 9, 3, true, 9, 1.0f, 0.0f},       // kind 3: person + alpha
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.studio3D << "," << c.autoRow << "," << c.scopeKind);
    SetupEffect fx({}, kPlainText, c.studio3D, c.autoRow, c.scopeKind);
    EXPECT_EQ(fx.Studio3DOffered(), c.studio);
    EXPECT_EQ(fx.Params().find("Studio_3D") >= 0, c.studio);
    EXPECT_EQ(fx.AutoDebrisRow(), c.storedRow);
    EXPECT_EQ(fx.defaultOf("Scope"), c.scope);
    EXPECT_EQ(fx.defaultOf("Mask_Source"), c.maskSource);
    EXPECT_NE(fx.FragmentShaderText().find(std::string("#define FX_MAKE_3D ") + (c.studio ? "1" : "0")),
              std::string::npos);
  }
}

TEST(DefineEffect, GenericInertiaOnlyWhenTheTextNeverMentionsBodyMotion) {
  struct Case {
    std::string text;
    bool generic;
  };
  const Case cases[] = {
      {kPlainText, true},
      {"// follows the inertia of the body\n" + kPlainText, false},
      {"void main() { vec2 v = bodyVel(i_uv / maxUV); fragColor = vec4(v, 0.0, 1.0); }\n", false},
      {"// Inertia with a capital letter is another word\n" + kPlainText, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetupEffect fx({}, c.text, 1, 6, 2);
    EXPECT_EQ(fx.GenericInertia(), c.generic);
    EXPECT_NE(fx.FragmentShaderText().find(std::string("#define FX_GENERIC_INERTIA ") + (c.generic ? "1" : "0")),
              std::string::npos);
  }
}

TEST(DefineEffect, DisplayNamesShowSpacesWhereNamesHaveUnderscores) {
  SetupEffect fx({"Volume_3D"}, kPlainText, 1, 6, 2);
  const auto& params = fx.Params().all();
  ASSERT_FALSE(params.empty());
  EXPECT_EQ(params[0].name, "Volume_3D");
  EXPECT_EQ(params[0].displayName, "Volume 3D");
  const int sens = fx.Params().find("Motion_Sens");
  ASSERT_GE(sens, 0);
  EXPECT_EQ(params[static_cast<std::size_t>(sens)].displayName, "Motion Sens");
  EXPECT_EQ(fx.Params().find("Motion Sens"), -1);  // lookups use the real name
}

}  // namespace
