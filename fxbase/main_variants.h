#pragma once
// The main program without the parts that rest this frame. The main program carries every
// optional part (the Studio 3D and motion-reveal stages, and the parts of the effect's text
// behind its rest switches), and a part's code runs per pixel even while its parameter keeps
// it from changing anything. A variant leaves out what rests: it draws the same picture
// with less work. Each variant is built on the first frame that needs it, through the program
// cache, so instances on one context share them.
#include <map>
#include <string>
#include <tuple>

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
  bool outline = false;               // Studio 3D's outline tube and drop shadow (FX_STUDIO_OUTLINE)
  bool reliefSlopes = false;          // this frame's relief slopes (FX_RELIEF_SLOPES)

  auto tied() const {
    return std::tie(studio3D, reveal, activeRestSwitches, inertia, outline, reliefSlopes);
  }
  bool operator==(const MainParts& o) const { return tied() == o.tied(); }
  bool operator<(const MainParts& o) const { return tied() < o.tied(); }
};

class MainVariants {
 public:
  // The main program's vertex text, the effect's text and the main program's switches. A
  // part the main program does not carry (Studio 3D not offered, no framework motion) is
  // never asked for.
  void configure(const std::string& vertexText, const std::string& effectText, const AssemblySwitches& main);
  // The parts the main program draws correctly: every part it carries.
  const MainParts& mainParts() const { return mainParts_; }

  // The variant for `parts` (held to the parts the main program carries), built with
  // `plugin`'s fragment prelude on first use; null for the main program's own parts and when
  // the variant cannot be built (the main program draws then).
  kit::Program* program(const MainParts& parts, const kit::Plugin& plugin);

  // Drops every variant; the next frame builds what it needs again.
  void release();

 private:
  // `parts` held to those the main program carries; Studio 3D's parts only count with their
  // stage.
  MainParts carried(const MainParts& parts) const;
  // The switches of the variant that draws `parts`.
  AssemblySwitches switchesFor(const MainParts& parts) const;

  std::string vertexText_;
  std::string effectText_;
  AssemblySwitches main_;
  MainParts carriedParts_;  // every part the main program carries
  MainParts mainParts_;     // the same, held as carried() holds the frame's parts
  std::map<MainParts, kit::LazyProgram> variants_;
};

}  // namespace fx
