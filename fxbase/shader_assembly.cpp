#include "fxbase/shader_assembly.h"

#include <string>
#include <utility>

#include "shaders/library.h"

namespace fx {
namespace {

constexpr std::string_view kEffectMain = "void main()";

// Letters and digits of the C locale, whatever locale the host process runs in.
bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A name at p of length n is a call when nothing name-like or a member access stands before
// it and an opening parenthesis follows on the same line.
bool isCallAt(const std::string& text, std::size_t p, std::size_t n) {
  if (p > 0) {
    const char before = text[p - 1];
    if (isAsciiAlnum(before) || before == '.' || before == '_') return false;
  }
  std::size_t q = p + n;
  while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) ++q;
  return q < text.size() && text[q] == '(';
}

std::string replaceFirst(std::string text, std::string_view from, std::string_view to) {
  const std::size_t p = text.find(from);
  if (p != std::string::npos) text.replace(p, from.size(), to);
  return text;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size())) {
    text.replace(p, from.size(), to);
  }
  return text;
}

const char* bit(bool on) { return on ? "1" : "0"; }

std::string defines(const std::vector<std::string>& names, unsigned active) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += "#define " + names[i] + " " + bit(i >= kMaxRestSwitches || ((active >> i) & 1u) != 0) + "\n";
  }
  return text;
}

// Pre, state and point-table programs share the declarations effect code may touch,
// without the main program's inertia inputs.
std::string memoryPassText(const char* define, const std::string& effectText, const char* entry,
                           const std::vector<std::string>& restSwitches) {
  std::string body = shaders::commonLibraryText();
  body += replaceFirst(effectText, kEffectMain, "void fxUnusedMainTarn()");
  body += entry;
  std::string text = std::string("#define ") + define + " 1\n";
  text += defines(restSwitches, ~0u);
  text += "vec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\n";
  text += shaders::safeMathText();
  text += safeMathRewrite(std::move(body));
  return text;
}

}  // namespace

std::string renameCalls(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  std::size_t p = text.find(from);
  while (p != std::string::npos) {
    if (isCallAt(text, p, from.size())) {
      text.replace(p, from.size(), to);
      p = text.find(from, p + to.size());
    } else {
      p = text.find(from, p + 1);
    }
  }
  return text;
}

std::string safeMathRewrite(std::string text) {
  // log2 before log, so that a renamed fxLog2 is no longer a "log" call.
  static constexpr std::string_view kRenames[][2] = {
      {"smoothstep", "fxSmoothstep"}, {"normalize", "fxNormalize"}, {"sqrt", "fxSqrt"},
      {"pow", "fxPow"},               {"atan", "fxAtan"},           {"log2", "fxLog2"},
      {"log", "fxLog"},
  };
  for (const auto& r : kRenames) text = renameCalls(std::move(text), r[0], r[1]);
  return text;
}

std::string assembleMainText(const std::string& effectText, const AssemblySwitches& switches) {
  std::string effect = replaceFirst(effectText, kEffectMain, "void fxMainTarn()");
  effect = replaceAll(std::move(effect), "i_uv", "fxUV");

  std::string text = std::string("#define FX_GENERIC_INERTIA ") + bit(switches.genericInertia) +
                     "\n#define FX_MAKE_3D " + bit(switches.make3D) +
                     "\n#define FX_MOTION_REVEAL " + bit(switches.motionReveal) + "\n";
  if (switches.outlineLeftOut) text += "#define FX_STUDIO_OUTLINE 0\n";
  if (switches.slopesFromPass) text += "#define FX_RELIEF_SLOPES 1\n";
  text += defines(switches.rest.names, switches.rest.active);
  text +=
      "vec2 fxUV;\n"
      "vec2 fxUV0;\n"
      "uniform sampler2D revealField;\n"
      "uniform sampler2D inertiaField;\n";
  text += shaders::safeMathText();
  text += safeMathRewrite(shaders::commonLibraryText() + effect + shaders::wrapperMainText());
  return text;
}

std::string assemblePreText(const std::string& effectText) { return assemblePreText(effectText, {}); }

std::string assemblePreText(const std::string& effectText, const std::vector<std::string>& restSwitches) {
  return memoryPassText("FX_PRE", effectText, shaders::wrapperPreText(), restSwitches);
}

std::string assembleStateText(const std::string& effectText) { return assembleStateText(effectText, {}); }

std::string assembleStateText(const std::string& effectText, const std::vector<std::string>& restSwitches) {
  return memoryPassText("FX_STATE", effectText, shaders::wrapperStateText(), restSwitches);
}

std::string assemblePointsText(const std::string& effectText) { return assemblePointsText(effectText, {}); }

std::string assemblePointsText(const std::string& effectText, const std::vector<std::string>& restSwitches) {
  return memoryPassText("FX_POINTS", effectText, shaders::wrapperPointsText(), restSwitches);
}

}  // namespace fx
