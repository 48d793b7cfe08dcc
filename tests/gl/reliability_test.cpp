// Instance churn and many instances on several contexts, through plugMain as a host drives
// them: the GL state contract after every call, a valid picture after every frame, and
// afterwards the same live GL objects as before and flat resident memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <GL/glew.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gl_census.h"
#include "gl_debug.h"
#include "gl_test_env.h"
#include "host_script.h"

namespace {

constexpr std::uint32_t kRGBA32F = 0x8814;

// A band across the picture, `shift` of the width to the right: moving it makes motion,
// which the motion reveal and the debris feed on.
host::Image subject(int w, int h, float shift = 0.0f) {
  host::Image img = host::Image::filled(w, h, 0, 0, 0, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
      const float a = u > 0.3f + shift && u < 0.7f + shift ? 1.0f : 0.0f;
      float* p = img.at(x, y);
      p[0] = a * 0.9f;
      p[1] = a * u;
      p[2] = a * 0.2f;
      p[3] = a;
    }
  }
  return img;
}

long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

float maxDifference(const host::Image& a, const host::Image& b) {
  float d = 0.0f;
  for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) d = std::max(d, std::fabs(a.rgba[i] - b.rgba[i]));
  return d;
}

// The features that make an instance build something on first need, one per cycle.
enum class Feature { Plain, HalfScale, Debris, Reveal };
constexpr std::array<Feature, 4> kFeatures = {Feature::Plain, Feature::HalfScale, Feature::Debris, Feature::Reveal};

void switchOn(host::PluginInstance& inst, Feature f) {
  switch (f) {
    case Feature::Plain:
      break;
    case Feature::HalfScale:
      inst.setParam("Render_Scale", 3.0f);
      break;
    case Feature::Debris:
      inst.setParam("Material", 1.0f);
      inst.setParam("Debris", 1.0f);
      break;
    case Feature::Reveal:
      inst.setParam("Motion_Mode", 1.0f);
      break;
  }
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers report a fault the first time it happens, and the memory bound below is not
// checked under them: fewer cycles keep that run short.
constexpr int kCycles = 100;
#else
constexpr int kCycles = 500;
#endif

class Reliability : public ::testing::Test {
 protected:
  // One library copy for the suite. Its shader clock follows the host's time (the mode is
  // fixed by the copy's first frame), so instances fed the same calls draw the same frames.
  static void SetUpTestSuite() {
    testenv::context();
    lib_ = testenv::loadNodeweave().release();
  }
  static void TearDownTestSuite() {
    delete lib_;
    lib_ = nullptr;
  }
  // What a host does when it unloads the plug-in and loads it again: the programs kept for
  // later instances on the current context go.
  static void reload() {
    lib_->deinitialise();
    std::string error;
    EXPECT_TRUE(lib_->initialise(&error)) << error;
  }
  static void firstFrameInHostClockMode(host::PluginInstance& inst, const host::InputTexture& in,
                                        const host::HostFramebuffer& out) {
    setenv("FX_DEMO_CLOCK", "1", 1);
    inst.process(&in, out);
    unsetenv("FX_DEMO_CLOCK");
  }
  static host::PluginLibrary* lib_;
};
host::PluginLibrary* Reliability::lib_ = nullptr;

// 500 instantiate / render / deinstantiate cycles at outputs whose analysis fields are the
// smallest there are (480 x 16), each cycle switching on one of the features that build GL
// objects on first need, and each instance the only one on the context while it lives, as
// when a host takes the effect off and puts it back. A first instance with every feature on
// has had every program compiled; the program cache keeps them for the next instance, so no
// cycle compiles anything. Once the library is deinitialised nothing of the plug-in may be
// left on the context: no program, no shared target (a holder that forgets to let go of a
// shared target keeps it alive).
TEST_F(Reliability, InstanceChurnLeavesNoObjectsAndNoMemoryBehind) {
  ASSERT_TRUE(lib_);
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{64, 2}, {96, 3}, {30, 1}};
  std::vector<host::HostFramebuffer> outputs;
  for (const Size& s : sizes) outputs.push_back(host::HostFramebuffer::create(s.w, s.h, kRGBA32F));
  host::InputTexture input = host::InputTexture::create(subject(64, 2), 64, 4);
  const testenv::GlCensus empty = testenv::takeGlCensus();

  {
    auto first = host::PluginInstance::create(*lib_, outputs[0]);
    ASSERT_TRUE(first);
    firstFrameInHostClockMode(*first, input, outputs[0]);
    for (Feature f : kFeatures) {
      switchOn(*first, f);
      first->process(&input, outputs[0]);
    }
  }

  double time = 0.0;
  auto cycle = [&](int i) {
    const host::HostFramebuffer& out = outputs[static_cast<std::size_t>(i) % outputs.size()];
    auto inst = host::PluginInstance::create(*lib_, out);
    ASSERT_TRUE(inst) << "cycle " << i;
    testenv::expectHostState(out);
    switchOn(*inst, kFeatures[static_cast<std::size_t>(i) % kFeatures.size()]);
    for (int frame = 0; frame < 2; ++frame) {
      time += 1.0 / 60.0;
      inst->setTime(time);
      ASSERT_EQ(inst->process(&input, out), ffgl::FF_SUCCESS) << "cycle " << i;
      testenv::expectHostState(out);
      ASSERT_TRUE(testenv::validPremultiplied(out.read())) << "cycle " << i;
    }
    out.bindAndClear();
    ASSERT_EQ(inst->deinstantiate(), ffgl::FF_SUCCESS);
    testenv::expectHostState(out);
  };

  // A first round lets the driver and the allocator settle before anything is measured.
  for (int i = 0; i < 20 && !HasFatalFailure(); ++i) cycle(i);
  const testenv::GlCensus before = testenv::takeGlCensus();
  const testenv::GlNameMarks namesBefore = testenv::nextGlNames();
  [[maybe_unused]] const long residentBefore = residentBytes();
  for (int i = 0; i < kCycles && !HasFatalFailure(); ++i) cycle(i);
  // The probe for the next name takes one name itself: one more means nothing was compiled.
  EXPECT_EQ(testenv::nextGlNames().programs, namesBefore.programs + 1) << "programs or shaders were made";
  EXPECT_EQ(testenv::takeGlCensus(), before) << "was " << before.describe();
#if !defined(__SANITIZE_ADDRESS__)
  // One leaked set of field targets is half a megabyte, one leaked instance object tens of
  // kilobytes: over 500 cycles either passes 16 MiB many times over, while the allocator's
  // and the driver's own bookkeeping stay well below it. (An AddressSanitizer build keeps
  // freed memory in quarantine on purpose; its leak checker covers that build instead.)
  EXPECT_LT(residentBytes() - residentBefore, 16L << 20) << "resident memory grew over 500 cycles";
#endif

  outputs[0].bindAndClear();
  reload();
  EXPECT_EQ(testenv::takeGlCensus(), empty) << "before the first instance: " << empty.describe();
  input.release();
  for (auto& o : outputs) o.release();
}

// Eight instances, four on each of two contexts, rendered interleaved frame by frame, in
// four settings with one instance of each on each context. The two instances of a setting
// get the same calls and must draw the same pictures, whatever context they live on and
// whatever the others did in between. Two settings render at the same reduced size, so
// they share one pooled target on each context. When all are gone, and the plug-in is
// reloaded, each context holds what it held before.
TEST_F(Reliability, EightInstancesOnTwoContextsRenderInterleaved) {
  ASSERT_TRUE(lib_);
  std::string error;
  auto second = testenv::createContext(&error);
  ASSERT_TRUE(second) << error;
  std::array<host::GlContext*, 2> contexts = {&testenv::context(), second.get()};

  struct PerContext {
    host::InputTexture input;
    testenv::GlCensus census;
  };
  std::array<PerContext, 2> ctx;
  for (int c = 0; c < 2; ++c) {
    contexts[c]->makeCurrent();
    ctx[c].census = testenv::takeGlCensus();
    ctx[c].input = host::InputTexture::create(subject(48, 27), 64, 32);
  }

  struct Slot {
    int context = 0, setting = 0;
    host::HostFramebuffer out;
    std::unique_ptr<host::PluginInstance> inst;
    host::Image last;
  };
  std::array<Slot, 8> slots;
  for (int i = 0; i < 8; ++i) {
    Slot& s = slots[i];
    s.context = i % 2;
    s.setting = i / 2;
    contexts[s.context]->makeCurrent();
    s.out = host::HostFramebuffer::create(48, 27, kRGBA32F);
    s.inst = host::PluginInstance::create(*lib_, s.out);
    ASSERT_TRUE(s.inst) << "instance " << i;
    testenv::expectHostState(s.out);
    switch (s.setting) {
      case 1:  // half size through the pool, motion reveal on a stabilised input
        s.inst->setParam("Mode", 1.0f);
        s.inst->setParam("Render_Scale", 3.0f);
        s.inst->setParam("Motion_Mode", 1.0f);
        break;
      case 2:  // debris, its source target from the pool
        s.inst->setParam("Material", 1.0f);
        s.inst->setParam("Debris", 1.0f);
        break;
      case 3:  // half size too (the same pooled target as setting 1), Studio 3D, more inertia
        s.inst->setParam("Render_Scale", 3.0f);
        s.inst->setParam("Studio_3D", 1.0f);
        s.inst->setParam("Inertia", 2.0f);
        s.inst->setParam("Scope", 1.0f);
        break;
      default:
        break;
    }
  }

  for (int frame = 0; frame < 10; ++frame) {
    for (int c = 0; c < 2; ++c) {
      contexts[c]->makeCurrent();
      ctx[c].input.update(subject(48, 27, 0.03f * static_cast<float>(frame)));
    }
    for (int i = 0; i < 8; ++i) {
      Slot& s = slots[i];
      contexts[s.context]->makeCurrent();
      s.inst->setTime(1.0 + frame / 60.0);
      s.inst->setBeat(120.0f, static_cast<float>(frame % 4) / 4.0f);
      if (frame == 0 && i == 0) {
        firstFrameInHostClockMode(*s.inst, ctx[s.context].input, s.out);
      } else {
        ASSERT_EQ(s.inst->process(&ctx[s.context].input, s.out), ffgl::FF_SUCCESS) << "instance " << i;
      }
      testenv::expectHostState(s.out);
      s.last = s.out.read();
      EXPECT_EQ(testenv::pictureProblem(s.last, s.setting != 3), "") << "instance " << i << ", frame " << frame;
    }
    for (int i = 0; i < 8; i += 2) {
      EXPECT_LE(maxDifference(slots[i].last, slots[i + 1].last), 1e-6f) << "setting " << i / 2 << ", frame " << frame;
    }
    for (int i : {2, 6}) {
      EXPECT_GT(maxDifference(slots[0].last, slots[i].last), 0.05f) << "setting " << i / 2 << " should look different";
    }
  }

  for (Slot& s : slots) {
    contexts[s.context]->makeCurrent();
    s.out.bindAndClear();
    EXPECT_EQ(s.inst->deinstantiate(), ffgl::FF_SUCCESS);
    testenv::expectHostState(s.out);
    s.out.release();
  }
  for (int c = 0; c < 2; ++c) {
    contexts[c]->makeCurrent();
    ctx[c].input.release();
    reload();
    EXPECT_EQ(testenv::takeGlCensus(), ctx[c].census) << "context " << c << " was " << ctx[c].census.describe();
  }
  second.reset();
  testenv::context();
}

}  // namespace
