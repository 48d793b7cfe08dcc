#pragma once
// The two kinds of render: a run of frames into a sink, and a contact sheet of variations.
#include <string>
#include <vector>

#include "host/tools/frame_sink.h"
#include "host/tools/frame_source.h"
#include "host/tools/param_values.h"
#include "host/tools/plugin_session.h"
#include "host/tools/render_options.h"
#include "host/tools/settings.h"

namespace tool {

// Each returns the process exit code and reports on stdout (summary) and stderr (errors).
// Each instance gets the preset's values, then the --set values, then (on a sheet) its cell's.
int renderFrames(const PluginSession& session, const RenderOptions& options, const Settings& settings,
                 FrameSource& source, FrameSink& sink);

int renderSheet(const PluginSession& session, const RenderOptions& options, const Settings& settings,
                const std::vector<std::vector<ResolvedParam>>& varied, FrameSource& source);

}  // namespace tool
