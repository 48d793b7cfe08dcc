#pragma once
// Plays host scripts one after another against one loaded plug-in, the way the dispatcher
// fuzzer does: one context, one scene of host objects, and an anchor instance that stays
// alive so the program cache keeps every program compiled (on llvmpipe a compile takes
// seconds). After each script the GL objects it made must all be gone again, and the ones
// that existed before must still be there.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "gl_census.h"
#include "host/plugin_instance.h"
#include "host/plugin_library.h"
#include "host_script.h"

namespace testenv {

class ScriptSession {
 public:
  // Needs a current context. Renders the anchor once with each lazily built feature on
  // (motion reveal, internal render, debris) so that their programs are cached too.
  explicit ScriptSession(const host::PluginLibrary& lib);
  ~ScriptSession();
  ScriptSession(const ScriptSession&) = delete;
  ScriptSession& operator=(const ScriptSession&) = delete;

  // Empty when the script ran clean, else the first problem.
  std::string run(const std::uint8_t* data, std::size_t size);

 private:
  const host::PluginLibrary& lib_;
  ScriptScene scene_;
  std::unique_ptr<host::PluginInstance> anchor_;
  GlNameMarks baselineEnd_;
  GlCensus baseline_;
};

}  // namespace testenv
