#pragma once
// The main program without the parts that rest this frame. The main program carries every
// optional part (the Studio 3D and motion-reveal stages, and the parts of the effect's text
// behind its rest switches), and a part's code runs per pixel even while its parameter keeps
// it from changing anything. A variant leaves out what rests: it draws the same picture
// with less work. Each variant is built on the first frame that needs it, through the program
// cache, so instances on one context share them.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fxbase/shader_assembly.h"
#include "kit/lazy_program.h"
#include "kit/plugin.h"

namespace fx {

// The optional parts of the main program that are active on a frame.
struct MainParts {
  bool studio3D = false;
  bool reveal = false;                // the motion reveal
  unsigned activeRestSwitches = 0;    // bit i: the effect's rest switch i
  bool inertia = false;               // the generic inertia stage
  bool inertiaPreFiltered = false;    // its low-pass read from the pre-filtered field, else its nine taps
  bool outline = false;               // Studio 3D's outline tube and drop shadow (FX_STUDIO_OUTLINE)
  bool reliefSlopes = false;          // this frame's relief slopes (FX_RELIEF_SLOPES)
};

class MainVariants {
 public:
  // The parts as a key: bit 0 Studio 3D, bit 1 the reveal, bit 2 + i rest switch i, bits 32
  // to 35 the inertia stage, its pre-filtered path, the outline and the relief slopes (the
  // last two only with Studio 3D).
  static std::uint64_t key(const MainParts& p) {
    return (p.studio3D ? 1u : 0u) | (p.reveal ? 2u : 0u) | (std::uint64_t{p.activeRestSwitches} << 2) |
           (p.inertia ? kInertiaBit : 0u) | (p.inertiaPreFiltered ? kInertiaPreBit : 0u) |
           (p.studio3D && p.outline ? kOutlineBit : 0u) | (p.studio3D && p.reliefSlopes ? kReliefSlopesBit : 0u);
  }

  // The main program's vertex text (kept by reference: it must outlive the variants), the
  // effect's text and the main program's switches. A part the main program does not carry
  // (Studio 3D not offered, no framework motion) is never asked for.
  void configure(const std::string& vertexText, const std::string& effectText, const AssemblySwitches& main,
                 const std::vector<std::string>& restSwitches);
  // The key with every part the main program carries.
  std::uint64_t mainKey() const { return mainKey_; }

  // The variant for `key` (restricted to the parts the main program carries), built with
  // `plugin`'s fragment prelude on first use; null for the main program's own key and when
  // the variant cannot be built (the main program draws then).
  kit::Program* program(std::uint64_t key, const kit::Plugin& plugin);

  // Drops every variant; the next frame builds what it needs again.
  void release();

 private:
  static constexpr std::uint64_t kInertiaBit = std::uint64_t{1} << 32;
  static constexpr std::uint64_t kInertiaPreBit = std::uint64_t{1} << 33;
  static constexpr std::uint64_t kOutlineBit = std::uint64_t{1} << 34;
  static constexpr std::uint64_t kReliefSlopesBit = std::uint64_t{1} << 35;

  // Keeps its text where the lazy program can point at it: never copied or moved.
  struct Variant {
    Variant(const char* vertex, std::string text) : fragment(std::move(text)), program(vertex, fragment.c_str()) {}
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    std::string fragment;
    kit::LazyProgram program;
  };

  const std::string* vertexText_ = nullptr;
  std::string effectText_;
  AssemblySwitches main_;
  std::vector<std::string> restSwitches_;
  std::uint64_t mainKey_ = 0;
  std::map<std::uint64_t, Variant> variants_;
};

}  // namespace fx
