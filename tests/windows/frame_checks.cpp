// Frames drawn by the DLL on WGL contexts, driven through plugMain like a host: the GL state
// contract around every call, the default look against the CPU reference, instance churn,
// and instances on two contexts at once.
#include <windows.h>

#include <cmath>
#include <memory>
#include <string>

#include "checks.h"
#include "host/gl_context.h"
#include "host/host_gl.h"
#include "host/plugin_instance.h"
#include "kit/ffgl.h"
#include "platform/platform.h"
#include "plugin_session.h"
#include "reference/nodeweave_reference.h"

namespace {

// With FX_DEMO_CLOCK the shader clock is the host time, so the picture is known exactly.
constexpr double kHostTime = 2.75;
const float kUniform[4] = {0.7f, 0.5f, 0.3f, 1.0f};

ref::FloatImage toRef(const host::Image& img) {
  ref::FloatImage out;
  out.width = img.width;
  out.height = img.height;
  out.rgba = img.rgba;
  return out;
}

struct Frame {
  bool drawn = false;
  host::Image image;
};

// One instance at default settings over a uniform input: 18, time, 17 (`frames` times), 19,
// with the GL state checked after each call. `drawn`: every call succeeded.
Frame drawDefault(const host::PluginLibrary& lib, int w, int h, int frames) {
  Frame result;
  host::HostFramebuffer out = host::HostFramebuffer::create(w, h);
  host::InputTexture input =
      host::InputTexture::create(host::Image::filled(w, h, kUniform[0], kUniform[1], kUniform[2], kUniform[3]), w, h);
  {
    auto instance = host::PluginInstance::create(lib, out);
    EXPECT_TRUE(instance != nullptr);
    if (instance) {
      EXPECT_HOST_STATE(out, "instantiate");
      EXPECT_EQ(instance->setTime(kHostTime), ffgl::FF_SUCCESS);
      bool ok = true;
      for (int i = 0; i < frames; ++i) ok = instance->process(&input, out) == ffgl::FF_SUCCESS && ok;
      EXPECT_TRUE(ok);
      if (frames > 0) {
        EXPECT_HOST_STATE(out, "process");
        result.image = out.read();
      }
      result.drawn = ok;
      EXPECT_EQ(instance->deinstantiate(), ffgl::FF_SUCCESS);
      EXPECT_HOST_STATE(out, "deinstantiate");
    }
  }
  input.release();
  out.release();
  return result;
}

bool samePixels(const host::Image& a, const host::Image& b) {
  return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

}  // namespace

WIN_CHECK(gl_state_contract_around_every_call) {
  REQUIRE_TRUE(env.gl != nullptr);
  auto lib = wincheck::loadPlugin(env);
  REQUIRE_TRUE(lib);
  host::HostFramebuffer out = host::HostFramebuffer::create(96, 54);
  host::InputTexture input = host::InputTexture::create(host::Image::filled(96, 54, 0.2f, 0.4f, 0.6f, 1.0f), 128, 64);
  auto instance = host::PluginInstance::create(*lib, out);
  REQUIRE_TRUE(instance != nullptr);
  EXPECT_HOST_STATE(out, "instantiate");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(instance->setTime(0.1 * i), ffgl::FF_SUCCESS);
    EXPECT_EQ(instance->process(&input, out), ffgl::FF_SUCCESS);
    EXPECT_HOST_STATE(out, "process");
  }
  // A frame without an input fails and leaves the host's state alone.
  EXPECT_EQ(instance->process(nullptr, out), ffgl::FF_FAIL);
  EXPECT_HOST_STATE(out, "process without input");
  EXPECT_EQ(instance->deinstantiate(), ffgl::FF_SUCCESS);
  EXPECT_HOST_STATE(out, "deinstantiate");
  // Codes for an instance that is gone answer failure.
  EXPECT_EQ(lib->callU(ffgl::FF_PROCESS_OPENGL, 0u, nullptr), ffgl::FF_FAIL);
  EXPECT_EQ(lib->callU(ffgl::FF_DEINITIALISE, 0u), ffgl::FF_SUCCESS);
  input.release();
  out.release();
}

WIN_CHECK(default_look_over_a_uniform_input) {
  REQUIRE_TRUE(env.gl != nullptr);
  wincheck::ScopedEnv demoClock(L"FX_DEMO_CLOCK", L"1");
  auto lib = wincheck::loadPlugin(env);
  REQUIRE_TRUE(lib);
  constexpr int kW = 960, kH = 540;
  // A few frames, so the analysis fields are past their warm-up.
  const Frame frame = drawDefault(*lib, kW, kH, 3);
  REQUIRE_TRUE(frame.drawn);

  const ref::SourceTexture src(ref::FloatImage::filled(kW, kH, kUniform[0], kUniform[1], kUniform[2], kUniform[3]));
  const ref::NodeweaveFrame expected =
      ref::renderNodeweave(src, kW, kH, static_cast<float>(kHostTime), ref::NodeweaveParams{});
  const ref::FrameComparison r = ref::compareNetworkFrames(toRef(frame.image), expected);
  EXPECT_TRUE(r.expectedNetworkShare > 0.005);  // a frame with no network would prove nothing
  if (!r.ok()) wincheck::fail("frame differs from the reference: " + r.failures, __FILE__, __LINE__);

  // Away from the network the output is the input dimmed to 60 % and tinted a quarter of the
  // way towards the line colour hsv(0.6, 0.75, 0.85) = (0.2125, 0.4675, 0.85), opaque.
  const float line[3] = {0.2125f, 0.4675f, 0.85f};
  float want[4] = {0, 0, 0, 1};
  for (int c = 0; c < 3; ++c) want[c] = 0.75f * 0.6f * kUniform[c] + 0.25f * line[c];
  std::size_t quiet = 0, matching = 0;
  for (int y = 1; y + 1 < kH; ++y) {
    for (int x = 1; x + 1 < kW; ++x) {
      bool nearNetwork = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) nearNetwork = nearNetwork || expected.network[(y + dy) * kW + x + dx] > 0.0f;
      if (nearNetwork) continue;
      ++quiet;
      const float* p = frame.image.at(x, y);
      bool same = true;
      for (int c = 0; c < 4; ++c) same = same && std::fabs(p[c] - want[c]) <= 3.0f / 255.0f;
      if (same) ++matching;
    }
  }
  EXPECT_TRUE(quiet > static_cast<std::size_t>(kW * kH / 10));
  EXPECT_TRUE(static_cast<double>(matching) >= 0.98 * static_cast<double>(quiet));
}

// A host adding and removing the effect while another copy of it keeps running: instances
// come and go 50 times, every tenth drawing a frame (a first frame builds the passes and
// costs far more than the rest); each starts from nothing and draws the same first frame,
// and the one that stays is not disturbed by the others' shared objects being released.
WIN_CHECK(instance_churn) {
  REQUIRE_TRUE(env.gl != nullptr);
  wincheck::ScopedEnv demoClock(L"FX_DEMO_CLOCK", L"1");
  auto lib = wincheck::loadPlugin(env);
  REQUIRE_TRUE(lib);
  host::HostFramebuffer stayOut = host::HostFramebuffer::create(64, 48);
  host::InputTexture stayInput = host::InputTexture::create(
      host::Image::filled(64, 48, kUniform[0], kUniform[1], kUniform[2], kUniform[3]), 64, 48);
  auto staying = host::PluginInstance::create(*lib, stayOut);
  REQUIRE_TRUE(staying != nullptr);
  EXPECT_EQ(staying->setTime(kHostTime), ffgl::FF_SUCCESS);
  EXPECT_EQ(staying->process(&stayInput, stayOut), ffgl::FF_SUCCESS);
  const host::Image stayFirst = stayOut.read();

  const Frame first = drawDefault(*lib, 64, 48, 1);
  REQUIRE_TRUE(first.drawn);
  EXPECT_TRUE(samePixels(first.image, stayFirst));
  int differing = 0, failed = 0;
  for (int cycle = 1; cycle < 50; ++cycle) {
    const int frames = cycle % 10 == 0 ? 1 : 0;
    const Frame f = drawDefault(*lib, 64, 48, frames);
    if (!f.drawn) ++failed;
    if (frames > 0 && !samePixels(f.image, first.image)) ++differing;
  }
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(differing, 0);

  EXPECT_EQ(staying->process(&stayInput, stayOut), ffgl::FF_SUCCESS);
  EXPECT_HOST_STATE(stayOut, "process");
  EXPECT_TRUE(samePixels(stayOut.read(), stayFirst));
  EXPECT_EQ(staying->deinstantiate(), ffgl::FF_SUCCESS);
  stayInput.release();
  stayOut.release();
  EXPECT_EQ(lib->callU(ffgl::FF_DEINITIALISE, 0u), ffgl::FF_SUCCESS);
}

// Programs and shared targets are kept per GL context: instances alive at the same time on
// two contexts that share nothing must each draw with objects of their own context.
namespace {

struct ContextSide {
  host::HostFramebuffer out;
  host::InputTexture input;
  std::unique_ptr<host::PluginInstance> instance;

  ContextSide(const host::PluginLibrary& lib, int w, int h)
      : out(host::HostFramebuffer::create(w, h)),
        input(host::InputTexture::create(
            host::Image::filled(w, h, kUniform[0], kUniform[1], kUniform[2], kUniform[3]), w, h)),
        instance(host::PluginInstance::create(lib, out)) {
    if (instance) instance->setTime(kHostTime);
  }
  Frame draw() {
    Frame f;
    if (!instance) return f;
    f.drawn = instance->process(&input, out) == ffgl::FF_SUCCESS;
    EXPECT_HOST_STATE(out, "process");
    f.image = out.read();
    return f;
  }
  void release() {
    if (instance) EXPECT_EQ(instance->deinstantiate(), ffgl::FF_SUCCESS);
    instance.reset();
    input.release();
    out.release();
  }
};

}  // namespace

WIN_CHECK(instances_on_two_contexts) {
  REQUIRE_TRUE(env.gl != nullptr);
  wincheck::ScopedEnv demoClock(L"FX_DEMO_CLOCK", L"1");
  auto lib = wincheck::loadPlugin(env);
  REQUIRE_TRUE(lib);
  EXPECT_EQ(platform::currentGlContext(), reinterpret_cast<std::uintptr_t>(wglGetCurrentContext()));
  EXPECT_TRUE(platform::currentGlContext() != 0);
  const std::uintptr_t firstKey = platform::currentGlContext();

  ContextSide a(*lib, 80, 45);
  REQUIRE_TRUE(a.instance != nullptr);
  const Frame a1 = a.draw();

  std::string error;
  auto secondContext = host::GlContext::create(&error);
  REQUIRE_TRUE(secondContext != nullptr);
  REQUIRE_TRUE(secondContext->makeCurrent());
  EXPECT_TRUE(platform::currentGlContext() != firstKey);
  ContextSide b(*lib, 80, 45);
  EXPECT_TRUE(b.instance != nullptr);
  const Frame b1 = b.draw();

  REQUIRE_TRUE(env.gl->makeCurrent());
  const Frame a2 = a.draw();
  REQUIRE_TRUE(secondContext->makeCurrent());
  const Frame b2 = b.draw();
  b.release();

  REQUIRE_TRUE(env.gl->makeCurrent());
  const Frame a3 = a.draw();
  a.release();
  secondContext.reset();
  REQUIRE_TRUE(env.gl->makeCurrent());

  EXPECT_TRUE(a1.drawn && b1.drawn && a2.drawn && b2.drawn && a3.drawn);
  // The clock follows the host time, which stays put: every frame shows the same picture.
  for (const Frame* f : {&b1, &a2, &b2, &a3}) EXPECT_TRUE(samePixels(f->image, a1.image));
  EXPECT_EQ(lib->callU(ffgl::FF_DEINITIALISE, 0u), ffgl::FF_SUCCESS);
}
