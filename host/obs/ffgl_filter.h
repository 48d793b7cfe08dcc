#pragma once
// One "FFGL Effect" filter on a source: it owns one effect instance and draws it inside OBS's
// own OpenGL context, from OBS's picture of the source to the texture OBS draws on.
//
// Threads. An FFGL effect is not thread-safe and its GL work belongs in the frame. OBS calls
// update() and properties() on the interface thread: parameter values are posted there and
// taken in render(), on the graphics thread, before the frame. Choosing another effect loads
// it, and the filter's destruction ends it, with the graphics context entered, which OBS's
// graphics thread holds for the whole of each frame; the effect is instantiated in the first
// frame, once the picture's size is known. So no two calls into an effect ever overlap.
#include <obs.h>

#include <mutex>
#include <string>
#include <vector>

#include "host/obs/filter_clock.h"
#include "host/obs/filter_targets.h"
#include "host/obs/hosted_effect.h"
#include "host/obs/param_mailbox.h"

namespace obsfx {

class FfglFilter {
 public:
  // `moduleFolder`: where the module lies, the first place effects are looked for.
  FfglFilter(obs_source_t* source, std::string moduleFolder);

  // Interface thread (or any thread outside the graphics context).
  void update(obs_data_t* settings);
  obs_properties_t* properties();
  // The button of an event parameter, by its property name, was pressed.
  void press(const std::string& key);

  // Graphics thread.
  void tick(float seconds);
  void render();

  // The filter goes: the effect and every GL object are released in the graphics context.
  void destroy();

 private:
  // Closes the effect running and opens the one at `path`; its parameters, empty when it
  // could not be opened.
  std::vector<host::ParamInfo> openEffect(const std::string& path);
  // One frame of the effect into the output. False when there is none to show.
  bool drawEffect(std::uint32_t width, std::uint32_t height, double time);
  // The effect failed: the filter passes its source through until another effect is chosen,
  // and the reason shows in the properties and the log.
  bool fail(const std::string& why);
  void setStatus(const std::string& status);

  obs_source_t* const source_;
  const std::string moduleFolder_;

  // Graphics context only.
  HostedEffect effect_;
  FilterTargets targets_;
  bool failed_ = false;
  bool errorLogged_ = false;

  // Shared between the threads.
  std::mutex mutex_;
  std::string path_;                     // the effect chosen
  std::vector<host::ParamInfo> params_;  // its parameters
  std::string status_;                   // why it does not run; empty when it does
  ParamMailbox mailbox_;
  FilterClock clock_;
};

}  // namespace obsfx
