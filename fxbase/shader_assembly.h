#pragma once
// Turns an effect's fragment text into the texts of its main, pre and state programs:
// plain text work, no GL.
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace fx {

// The effect's rest switches (FXBase::AddRestSwitch): switch i is defined as 1 when bit i of
// `active` is set, else as 0 (a variant of the main program without that part). Switches
// from kMaxRestSwitches on are always 1.
constexpr std::size_t kMaxRestSwitches = 30;
static_assert(kMaxRestSwitches <= std::numeric_limits<unsigned>::digits, "a bit of `active` per keyed switch");
struct RestSwitches {
  std::vector<std::string> names;
  unsigned active = ~0u;
};

// Every switch of the main program and its variants.
struct AssemblySwitches {
  bool genericInertia = false;  // FX_GENERIC_INERTIA
  bool make3D = false;          // FX_MAKE_3D
  bool motionReveal = false;    // FX_MOTION_REVEAL
  // Studio 3D draws its outline tube and drop shadow, and works out its slopes itself, unless
  // a variant is told otherwise (shaders/relief.glsl):
  bool outlineLeftOut = false;  // FX_STUDIO_OUTLINE defined as 0
  bool slopesFromPass = false;  // FX_RELIEF_SLOPES defined as 1
  RestSwitches rest{};
};

// Renames every call of built-in `from` to `to` (a call: not preceded by a letter, digit,
// '.' or '_', and followed, after spaces and tabs only, by '(').
std::string renameCalls(std::string text, std::string_view from, std::string_view to);
// The seven guarded-maths renames, in their fixed order.
std::string safeMathRewrite(std::string text);

std::string assembleMainText(const std::string& effectText, const AssemblySwitches& switches);
// The programs besides the main one, with the effect's rest switches (if any) defined as 1.
std::string assemblePreText(const std::string& effectText);
std::string assemblePreText(const std::string& effectText, const std::vector<std::string>& restSwitches);
std::string assembleStateText(const std::string& effectText);
std::string assembleStateText(const std::string& effectText, const std::vector<std::string>& restSwitches);
std::string assemblePointsText(const std::string& effectText);
std::string assemblePointsText(const std::string& effectText, const std::vector<std::string>& restSwitches);

}  // namespace fx
