#pragma once
// One FFGL effect as the filter hosts it: the loaded plug-in with its parameter list, and its
// instance, made at the first frame once the picture's size is known. Every call comes in
// OBS's graphics context; each call into the effect stands inside the keeper of OBS's GL
// state, which gives the effect the state FFGL promises and OBS its own back.
#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include "host/live/beat_clock.h"
#include "host/obs/effect_libraries.h"
#include "host/obs/param_mailbox.h"
#include "host/plugin_instance.h"

namespace obsfx {

class HostedEffect {
 public:
  // OBS has no tempo: beat-synced effects get a steady one, tarnfx-live's default.
  static constexpr double kBeatsPerMinute = 120.0;

  // Loads the plug-in (or takes the one loaded from that file) with its parameters; the
  // effect must be closed. False with the reason in *error.
  bool open(const std::string& path, std::string* error);
  // Ends the instance (code 19, into `out` as the frames were) and lets go of the plug-in.
  void close(const host::DrawTarget& out);

  bool isOpen() const { return effect_ != nullptr; }
  bool hasInstance() const { return instance_ != nullptr; }
  const std::vector<host::ParamInfo>& params() const;
  const std::string& name() const;

  // The instance for frames drawn into `out`: made on the first call (code 18), told of a new
  // size after that (code 23). False with the reason in *error.
  bool prepare(const host::DrawTarget& out, std::string* error);
  // One frame from `input` into `out`: the changed parameter values (code 8), the host time
  // (code 20) and a steady beat (code 38), then the frame (code 17). False with the reason.
  bool draw(const host::InputTexture& input, const host::DrawTarget& out, const std::vector<ParamValue>& values,
            double time, std::string* error);

  // The first GL error the effect's calls left behind since the last call of this, for the
  // log; GL_NO_ERROR when there was none.
  GLenum takeErrorLeft();

 private:
  void send(const ParamValue& value);
  void noteErrors();

  std::shared_ptr<const LoadedEffect> effect_;
  std::unique_ptr<host::PluginInstance> instance_;  // uses effect_'s library
  host::DrawTarget size_;  // the viewport the instance was told
  live::BeatClock beat_{kBeatsPerMinute};
  GLenum errorLeft_ = GL_NO_ERROR;
};

}  // namespace obsfx
