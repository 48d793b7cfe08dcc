// Text assembly of effect shaders: the call renaming rules and the layout of the main, pre
// and state texts. No GL.
#include "fxbase/shader_assembly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shaders/library.h"

namespace {

struct RenameCase {
  const char* name;
  std::string in;
  std::string out;
};

class RenamePow : public ::testing::TestWithParam<RenameCase> {};

TEST_P(RenamePow, FollowsTheCallTest) {
  EXPECT_EQ(fx::renameCalls(GetParam().in, "pow", "fxPow"), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    CallForms, RenamePow,
    ::testing::Values(
        RenameCase{"Plain", "x = pow(a, b);", "x = fxPow(a, b);"},
        RenameCase{"StartOfText", "pow(a,b)", "fxPow(a,b)"},
        RenameCase{"SpacesKeepArguments", "pow   ( a ,b )", "fxPow   ( a ,b )"},
        RenameCase{"TabsAndSpaces", "pow\t \t(a, b)", "fxPow\t \t(a, b)"},
        RenameCase{"AfterOperator", "1.0-pow(a,b)*(pow(c,d))", "1.0-fxPow(a,b)*(fxPow(c,d))"},
        RenameCase{"Nested", "pow(pow(a, b), c)", "fxPow(fxPow(a, b), c)"},
        RenameCase{"NonAsciiBeforeIsNoLetter", "\xC3pow(a)", "\xC3" "fxPow(a)"},
        RenameCase{"LineBreakBeforeParen", "pow\n(a, b)", "pow\n(a, b)"},
        RenameCase{"CarriageReturnBeforeParen", "pow\r\n(a, b)", "pow\r\n(a, b)"},
        RenameCase{"EndOfLongerNameLetter", "mypow(a)", "mypow(a)"},
        RenameCase{"EndOfLongerNameDigit", "v2pow(a)", "v2pow(a)"},
        RenameCase{"AfterUnderscore", "my_pow(a)", "my_pow(a)"},
        RenameCase{"AfterDot", "s.pow(a)", "s.pow(a)"},
        RenameCase{"StartOfLongerName", "power(a) + pow2(b)", "power(a) + pow2(b)"},
        RenameCase{"EndOfText", "x = pow", "x = pow"},
        RenameCase{"EndOfTextAfterSpaces", "x = pow \t ", "x = pow \t "},
        RenameCase{"NotACall", "float pow = 1.0; pow;", "float pow = 1.0; pow;"},
        RenameCase{"MixedInOneText", "pow(a) mypow(b) pow (c) pow\n(d)",
                   "fxPow(a) mypow(b) fxPow (c) pow\n(d)"}),
    [](const auto& tp) { return std::string(tp.param.name); });

class SafeMathRewrite : public ::testing::TestWithParam<RenameCase> {};

TEST_P(SafeMathRewrite, RenamesEachBuiltInOnce) {
  EXPECT_EQ(fx::safeMathRewrite(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Builtins, SafeMathRewrite,
    ::testing::Values(
        RenameCase{"AllSeven",
                   "smoothstep(a,b,x) normalize(v) sqrt(x) pow(x,y) atan(y,x) log2(x) log(x)",
                   "fxSmoothstep(a,b,x) fxNormalize(v) fxSqrt(x) fxPow(x,y) fxAtan(y,x) "
                   "fxLog2(x) fxLog(x)"},
        RenameCase{"InversesqrtUntouched", "inversesqrt(x) + sqrt(x)", "inversesqrt(x) + fxSqrt(x)"},
        RenameCase{"Log2IsNotRenamedTwice", "log2(log(x))", "fxLog2(fxLog(x))"},
        RenameCase{"ExistingGuardedCallsStay", "fxLog(x) + fxLog2(y) + fxPow(a, b) + fxSqrt(c)",
                   "fxLog(x) + fxLog2(y) + fxPow(a, b) + fxSqrt(c)"},
        RenameCase{"LogOfLongerNames", "logistic(x) + catalog(y) + log10(z)",
                   "logistic(x) + catalog(y) + log10(z)"},
        RenameCase{"AtanSingleArgument", "atan (t)", "fxAtan (t)"},
        RenameCase{"LongerNamesStay", "smoothstep2(x) + mynormalize(v) + atan2(y, x)",
                   "smoothstep2(x) + mynormalize(v) + atan2(y, x)"},
        RenameCase{"CommentedCallsChangeToo", "// pow(x)\n", "// fxPow(x)\n"}),
    [](const auto& tp) { return std::string(tp.param.name); });

const std::string kTemplateHeader =
    "vec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\nuniform sampler2D inertiaField;\n";

// The effect part of an assembled text, found between markers the test effect carries.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
  const std::size_t a = text.find(open);
  const std::size_t b = text.find(close, a == std::string::npos ? 0 : a);
  if (a == std::string::npos || b == std::string::npos) return "<markers missing>";
  return text.substr(a + open.size(), b - a - open.size());
}

TEST(LibraryTexts, HaveTheirFixedOpenings) {
  EXPECT_EQ(shaders::commonLibraryText().rfind(
                "\n// ---------------------------------------------------------------- TarnFX common\n", 0),
            0u);
  EXPECT_EQ(std::string(shaders::wrapperMainText()).rfind("\nvoid main()", 0), 0u);
  EXPECT_EQ(std::string(shaders::wrapperPreText()),
            "\nvoid main() { fragColor = clamp( fxPre( i_uv / maxUV ), vec4( -65000.0 ), vec4( 65000.0 ) ); }\n");
  EXPECT_EQ(std::string(shaders::wrapperStateText()),
            "\nvoid main() { fragColor = clamp( fxState( i_uv / maxUV ), vec4( 0.0 ), vec4( 65000.0 ) ); }\n");
}

TEST(LibraryTexts, StagesSitBehindTheirSwitchesAroundTheEffect) {
  const std::string w = shaders::wrapperMainText();
  const std::size_t inertia = w.find("#if FX_GENERIC_INERTIA");
  const std::size_t call = w.find("fxMainTarn();");
  const std::size_t make3d = w.find("#if FX_MAKE_3D");
  const std::size_t reveal = w.find("#if FX_MOTION_REVEAL");
  ASSERT_NE(inertia, std::string::npos);
  ASSERT_NE(call, std::string::npos);
  ASSERT_NE(make3d, std::string::npos);
  ASSERT_NE(reveal, std::string::npos);
  EXPECT_LT(inertia, call);
  EXPECT_LT(call, make3d);
  EXPECT_LT(make3d, reveal);
}

struct SwitchCase {
  bool g, m, r;
  const char* defines;
};

class MainTextSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(MainTextSwitches, OpenWithDefinesDeclarationsAndUnrenamedSafeMaths) {
  const SwitchCase& c = GetParam();
  const std::string text = fx::assembleMainText("void main() { fragColor = vec4(1.0); }\n",
                                                fx::AssemblySwitches{c.g, c.m, c.r});
  const std::string head = std::string(c.defines) + kTemplateHeader + shaders::safeMathText();
  ASSERT_EQ(text.substr(0, head.size()), head);
  // The library follows, itself rewritten.
  const std::string library = fx::safeMathRewrite(shaders::commonLibraryText());
  EXPECT_EQ(text.compare(head.size(), library.size(), library), 0);
}

INSTANTIATE_TEST_SUITE_P(
    AllCombinations, MainTextSwitches,
    ::testing::Values(
        SwitchCase{false, false, false, "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 0\n"},
        SwitchCase{true, false, false, "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 0\n"},
        SwitchCase{false, true, false, "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 0\n"},
        SwitchCase{false, false, true, "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 1\n"},
        SwitchCase{true, true, false, "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 0\n"},
        SwitchCase{true, false, true, "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 1\n"},
        SwitchCase{false, true, true, "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n"},
        SwitchCase{true, true, true, "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n"}));

TEST(MainText, RenamesOnlyTheFirstMainAndEveryIuv) {
  const std::string effect =
      "/*E*/#define SETUP vec2 uv = i_uv / maxUV;\n"
      "vec2 my_i_uvx; vec2 i_uvi_uv;\n"
      "void main() { SETUP fragColor = vec4(pow (uv.x, 2.0)); }\n"
      "void main() {}\n"
      "void  main() {}/*/E*/";
  const std::string text = fx::assembleMainText(effect, fx::AssemblySwitches{true, true, true});
  EXPECT_EQ(between(text, "/*E*/", "/*/E*/"),
            "#define SETUP vec2 uv = fxUV / maxUV;\n"
            "vec2 my_fxUVx; vec2 fxUVfxUV;\n"
            "void fxMainTarn() { SETUP fragColor = vec4(fxPow (uv.x, 2.0)); }\n"
            "void main() {}\n"
            "void  main() {}");
  // The wrapper is appended after the effect and keeps reading the real texture coordinate.
  const std::string tail = text.substr(text.find("/*/E*/") + 6);
  EXPECT_EQ(tail, fx::safeMathRewrite(shaders::wrapperMainText()));
  EXPECT_NE(tail.find("i_uv / maxUV"), std::string::npos);
}

TEST(MainText, WithoutMainKeepsTheEffectAndStillCallsFxMainTarn) {
  const std::string text = fx::assembleMainText("/*E*/float f() { return 1.0; }/*/E*/", {});
  EXPECT_EQ(between(text, "/*E*/", "/*/E*/"), "float f() { return 1.0; }");
  EXPECT_EQ(text.find("void fxMainTarn()"), std::string::npos);
}

TEST(MainText, LeavesNoBuiltInCallOutsideTheSafeMaths) {
  // Library, effect and wrapper are all rewritten: rewriting again changes nothing.
  const std::string text = fx::assembleMainText(
      "void main() { fragColor = vec4(sqrt(2.0), log2(3.0), smoothstep(0.0, 1.0, 0.5), 1.0); }",
      fx::AssemblySwitches{true, true, true});
  const std::string safeMath = shaders::safeMathText();
  const std::string rewritten = text.substr(text.find(safeMath) + safeMath.size());
  EXPECT_EQ(fx::safeMathRewrite(rewritten), rewritten);
  EXPECT_NE(rewritten.find("fxSqrt(2.0), fxLog2(3.0), fxSmoothstep(0.0, 1.0, 0.5)"), std::string::npos);
}

TEST(MainText, DefinesTheEffectsRestSwitchesAfterTheStageSwitches) {
  const std::string effect = "void main() { fragColor = vec4(1.0); }\n";
  const std::string stages = "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 0\n";
  const std::vector<std::string> names{"FX_PART_A", "FX_PART_B"};
  const fx::AssemblySwitches inertiaOnly{true, false, false};
  const std::string rest = fx::assembleMainText(effect, inertiaOnly).substr(stages.size());
  struct Case {
    unsigned active;
    const char* defines;
  };
  for (const Case& c : {Case{~0u, "#define FX_PART_A 1\n#define FX_PART_B 1\n"},
                        Case{0u, "#define FX_PART_A 0\n#define FX_PART_B 0\n"},
                        Case{2u, "#define FX_PART_A 0\n#define FX_PART_B 1\n"}}) {
    fx::AssemblySwitches switches = inertiaOnly;
    switches.rest = fx::RestSwitches{names, c.active};
    EXPECT_EQ(fx::assembleMainText(effect, switches), stages + c.defines + rest) << "active " << c.active;
  }
  // A switch past the last bit of the mask is always compiled in.
  std::vector<std::string> many;
  for (std::size_t i = 0; i <= fx::kMaxRestSwitches; ++i) many.push_back("FX_P" + std::to_string(i));
  fx::AssemblySwitches allOffSwitches = inertiaOnly;
  allOffSwitches.rest = fx::RestSwitches{many, 0u};
  const std::string allOff = fx::assembleMainText(effect, allOffSwitches);
  EXPECT_NE(allOff.find("#define FX_P29 0\n#define FX_P30 1\n"), std::string::npos);
  // The other programs draw whatever the parameters say: the parts are compiled in.
  for (const std::string& text : {fx::assemblePreText(effect, names), fx::assembleStateText(effect, names),
                                  fx::assemblePointsText(effect, names)}) {
    EXPECT_NE(text.find(" 1\n#define FX_PART_A 1\n#define FX_PART_B 1\nvec2 fxUV;"), std::string::npos) << text.substr(0, 80);
  }
}

struct MemoryPassCase {
  const char* name;
  std::string (*assemble)(const std::string&);
  const char* define;
  const char* entry;
};

class MemoryPassText : public ::testing::TestWithParam<MemoryPassCase> {};

TEST_P(MemoryPassText, WrapsTheEffectWithItsOwnEntry) {
  const MemoryPassCase& c = GetParam();
  const std::string effect =
      "/*E*/vec4 fxPre(vec2 p) { return vec4(pow(p.x, 2.0)); }\n"
      "vec4 fxState(vec2 p) { return vec4(i_uv, 0.0, 1.0); }\n"
      "void main() { fragColor = texture(inputTexture, i_uv); }\nvoid main() {}/*/E*/";
  const std::string text = c.assemble(effect);
  const std::string head = std::string(c.define) +
                           "\nvec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\n" +
                           shaders::safeMathText();
  ASSERT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.find("inertiaField"), std::string::npos);
  EXPECT_EQ(between(text, "/*E*/", "/*/E*/"),
            "vec4 fxPre(vec2 p) { return vec4(fxPow(p.x, 2.0)); }\n"
            "vec4 fxState(vec2 p) { return vec4(i_uv, 0.0, 1.0); }\n"
            "void fxUnusedMainTarn() { fragColor = texture(inputTexture, i_uv); }\nvoid main() {}");
  const std::string entry = c.entry;
  ASSERT_GE(text.size(), entry.size());
  EXPECT_EQ(text.substr(text.size() - entry.size()), entry);
}

INSTANTIATE_TEST_SUITE_P(
    PreAndState, MemoryPassText,
    ::testing::Values(MemoryPassCase{"Pre", fx::assemblePreText, "#define FX_PRE 1", shaders::wrapperPreText()},
                      MemoryPassCase{"State", fx::assembleStateText, "#define FX_STATE 1",
                                     shaders::wrapperStateText()}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The point-table program is made like them, around its own entry.
INSTANTIATE_TEST_SUITE_P(
    PointTable, MemoryPassText,
    ::testing::Values(MemoryPassCase{"Points", fx::assemblePointsText, "#define FX_POINTS 1",
                                     shaders::wrapperPointsText()}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
