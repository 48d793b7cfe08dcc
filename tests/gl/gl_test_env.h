#pragma once
// The GL context the boundary tests run on, and a helper that loads a plug-in the way a host
// does and checks the GL state contract after each of its calls.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "host/gl_context.h"
#include "host/host_gl.h"
#include "host/plugin_instance.h"
#include "host/plugin_library.h"

namespace testenv {

// A 4.1 core context, created and made current on first use (one per test process).
host::GlContext& context();

// Loads a private copy of a plug-in (fresh process-wide state) and runs the start-up calls.
std::unique_ptr<host::PluginLibrary> loadFresh(const std::string& path);
std::unique_ptr<host::PluginLibrary> loadNodeweave();
// The test plug-in with the effect `name` (see tests/effects).
std::unique_ptr<host::PluginLibrary> loadTestEffect(const std::string& name);

// Fails the current test when the state after a plug-in call breaks the host contract.
void expectHostState(const host::HostFramebuffer& fb);

// Every pixel is finite, alpha within 0..1 and no colour channel above alpha (plus a
// small tolerance for 8-bit rounding).
::testing::AssertionResult validPremultiplied(const host::Image& img, float tolerance = 1.5f / 255.0f);

// A failing picture test leaves its pictures for a look: writes each (kind, image) as
// <name>_<kind>.png in `folder` under $TARNFX_TEST_OUTPUT (default ./test-output) and fails
// the test, naming the folder.
void writeFailureImages(const std::string& folder, const std::string& name,
                        std::initializer_list<std::pair<const char*, const host::Image*>> images);

}  // namespace testenv
