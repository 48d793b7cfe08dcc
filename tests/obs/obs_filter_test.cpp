// The "FFGL Effect" filter inside real OBS (see tests/obs.cmake). OBS runs at 320x180, ten
// frames a second; pictures come from OBS's own output (a raw video callback) or from a
// source drawn on demand, as a screenshot is taken.
#include <gtest/gtest.h>
#include <malloc.h>

#include <GL/glew.h>
#include <util/platform.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gl/gl_census.h"
#include "host/image_io.h"
#include "obs_session.h"

namespace {

namespace fs = std::filesystem;
using obstest::Picture;
using obstest::SourceRef;

constexpr const char* kFilterId = "tarnfx_ffgl_filter";
constexpr std::uint32_t kGrey = 0xFF808080u;  // OBS colours are ABGR: mid-grey 128, opaque
const std::string kOutDir = TARNFX_OBS_TEST_DIR;
const std::string kPortrait = std::string(TARNFX_MEDIA_DIR) + "/grace_hopper.png";

std::string colourSettings(std::uint32_t abgr, int width, int height) {
  return "{\"color\": " + std::to_string(abgr) + ", \"width\": " + std::to_string(width) +
         ", \"height\": " + std::to_string(height) + "}";
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The filter's settings: the effect's path and further "key": value pairs.
std::string filterSettings(const std::string& effect, const std::string& more = "") {
  return "{\"effect\": " + quoted(effect) + (more.empty() ? "" : ", " + more) + "}";
}

// A filter on a source for the length of a scope.
class FilterOn {
 public:
  FilterOn(obs_source_t* source, const std::string& settings, const char* name = "FFGL Effect")
      : source_(source), filter_(obstest::createSource(kFilterId, name, settings)) {
    obs_source_filter_add(source_, filter_.get());
  }
  ~FilterOn() { obs_source_filter_remove(source_, filter_.get()); }
  obs_source_t* get() const { return filter_.get(); }

 private:
  obs_source_t* source_;
  SourceRef filter_;
};

// The largest difference of any channel between two pictures of one size, over the
// rectangle [0, w) x [0, h) (the whole picture when w = h = 0).
int largestDifference(const Picture& a, const Picture& b, int w = 0, int h = 0) {
  if (a.width != b.width || a.height != b.height) return 256;
  w = w ? w : a.width;
  h = h ? h : a.height;
  int largest = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) largest = std::max(largest, std::abs(a.at(x, y)[c] - b.at(x, y)[c]));
  return largest;
}

Picture filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Picture p;
  p.width = width;
  p.height = height;
  p.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
    p.rgba[i] = r;
    p.rgba[i + 1] = g;
    p.rgba[i + 2] = b;
    p.rgba[i + 3] = 255;
  }
  return p;
}

void writePicture(const Picture& p, const std::string& path) {
  host::Image image = host::Image::filled(p.width, p.height, 0, 0, 0, 0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < 4; ++c) image.at(x, p.height - 1 - y)[c] = p.at(x, y)[c] / 255.0f;
  std::string error;
  fs::create_directories(fs::path(path).parent_path());
  if (!host::writePng(path, image, &error)) ADD_FAILURE() << error;
}

// For a failed pixel check: the actual and the expected pictures beside the test's output.
std::string keepPictures(const std::string& name, const Picture& actual, const Picture& expected) {
  writePicture(actual, kOutDir + "/" + name + "_actual.png");
  writePicture(expected, kOutDir + "/" + name + "_expected.png");
  return "see " + kOutDir + "/" + name + "_{actual,expected}.png";
}

// The careless effect's bands (tests/obs/careless_effect.cpp): band b's grey, read in the
// middle of the upper half of the picture.
int band(const Picture& p, int b) { return p.at(p.width * (2 * b + 1) / 16, p.height / 4)[0]; }

// The status line the filter shows in its properties; empty when there is none.
std::string statusOf(obs_source_t* filter) {
  obs_properties_t* props = obs_source_properties(filter);
  obs_property_t* status = obs_properties_get(props, "status");
  const std::string text = status ? obs_property_description(status) : "";
  obs_properties_destroy(props);
  return text;
}

class ObsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string bin = TARNFX_OBS_MODULE_DIR, data = TARNFX_OBS_DATA_DIR;
    std::string error;
    ASSERT_TRUE(obstest::startObs({}, {{bin + "/image-source.so", data + "/image-source"},
                                       {bin + "/obs-ffmpeg.so", data + "/obs-ffmpeg"},
                                       {bin + "/obs-filters.so", data + "/obs-filters"},
                                       {TARNFX_OBS_MODULE, kOutDir + "/tarnfx-obs-data"}},
                                  &error))
        << error;
  }
  void TearDown() override { obstest::stopObs(); }
};

// Every test ends with OBS's output channel empty and no error in OBS's log: a GL error that
// OBS's own drawing meets after the filter's shows there.
class Obs : public ::testing::Test {
 protected:
  void SetUp() override { obstest::takeLoggedErrors(); }
  void TearDown() override {
    obs_set_output_source(0, nullptr);
    for (const std::string& line : obstest::takeLoggedErrors()) ADD_FAILURE() << "OBS logged an error: " << line;
  }
  void show(obs_source_t* source) { obs_set_output_source(0, source); }
  // A frame of OBS's output that shows what was set before the call. OBS draws a frame after
  // each tick and outputs it a frame or two later; running late (a slow machine, an effect
  // compiling its programs), it outputs its last frame again meanwhile, so frames out are no
  // measure of frames drawn.
  Picture settledFrame() {
    obstest::waitTicks(3);
    return tap_.next(3);
  }

  obstest::OutputTap tap_;
};

// ---- Pictures through the filter ------------------------------------------------------------

TEST_F(Obs, PassThroughGivesBackTheSourceWithinOneLevel) {
  // Mid-grey, where an sRGB texture on the way would turn 128 into 55.
  SourceRef grey(obstest::createSource("color_source", "grey", colourSettings(kGrey, 320, 180)));
  FilterOn filter(grey.get(), filterSettings(TARNFX_PLUGIN_PATH, "\"param.Mix\": 0.0"));
  show(grey.get());
  const Picture greyOut = settledFrame();
  const Picture greyIn = filled(320, 180, 128, 128, 128);
  const int greyError = largestDifference(greyOut, greyIn);
  EXPECT_LE(greyError, 1) << keepPictures("pass_through_grey", greyOut, greyIn);

  // The portrait, with the filter and without it (OBS shows its top-left 320x180 at 1:1).
  SourceRef portrait(obstest::createSource("image_source", "portrait", "{\"file\": " + quoted(kPortrait) + "}"));
  FilterOn portraitFilter(portrait.get(), filterSettings(TARNFX_PLUGIN_PATH, "\"param.Mix\": 0.0"));
  show(portrait.get());
  const Picture through = settledFrame();
  obs_source_set_enabled(portraitFilter.get(), false);
  const Picture direct = settledFrame();
  const int portraitError = largestDifference(through, direct);
  EXPECT_LE(portraitError, 1) << keepPictures("pass_through_portrait", through, direct);
  std::printf("pass-through: largest error %d/255 on mid-grey, %d/255 on the portrait\n", greyError, portraitError);
  RecordProperty("pass_through_error_grey", greyError);
  RecordProperty("pass_through_error_portrait", portraitError);
}

// The frame tarnfx-render is compared with (tests/obs.cmake): the portrait at its own size with
// every parameter at its default, the sixth frame, drawn at host times 0, 0.1, ... 0.5 s.
TEST_F(Obs, DefaultLookOfThePortraitForTheComparisonWithTarnfxRender) {
  SourceRef portrait(obstest::createSource("image_source", "portrait", "{\"file\": " + quoted(kPortrait) + "}"));
  FilterOn filter(portrait.get(), "{}");
  Picture frame;
  for (int i = 0; i < 6; ++i) {
    obstest::waitTicks(1);
    frame = obstest::renderSource(portrait.get());
  }
  ASSERT_EQ(frame.width, 512);
  ASSERT_EQ(frame.height, 600);
  writePicture(frame, kOutDir + "/default_look.png");
  EXPECT_EQ(statusOf(filter.get()), "");
}

// ---- Parameters, time and the properties ----------------------------------------------------

TEST_F(Obs, PropertyChangesReachTheNextFrame) {
  SourceRef grey(obstest::createSource("color_source", "grey", colourSettings(kGrey, 160, 90)));
  FilterOn filter(grey.get(), filterSettings(TARNFX_CARELESS_EFFECT));
  obstest::waitTicks(1);
  Picture p = obstest::renderSource(grey.get());
  ASSERT_EQ(band(p, 0), 128) << "Glow Level's default, 0.5";
  struct Case {
    const char* setting;  // "key": value, as the properties dialog stores it
    int band, expected;
  } cases[] = {
      {"\"param.Level\": 0.25", 0, 64},        // slider
      {"\"param.Switch\": true", 1, 255},      // checkbox
      {"\"param.Shape\": 2", 3, 255},          // list: the third option
      {"\"param.Steps\": 5", 4, 128},          // integer slider, 5 of 10
      {"\"param.Caption\": \"caption\"", 5, 7},  // text field: the text's length
  };
  for (const Case& c : cases) {
    obstest::updateSource(filter.get(), std::string("{") + c.setting + "}");
    obstest::waitTicks(1);
    p = obstest::renderSource(grey.get());
    EXPECT_EQ(band(p, c.band), c.expected) << c.setting;
  }
  // An event's button.
  obs_properties_t* props = obs_source_properties(filter.get());
  EXPECT_FALSE(obs_property_button_clicked(obs_properties_get(props, "param.Flash"), filter.get()));
  obs_properties_destroy(props);
  obstest::waitTicks(1);
  EXPECT_EQ(band(obstest::renderSource(grey.get()), 2), 1) << "one event";

  // Tarn Nodeweave's Mix, from the source unchanged to the effect and back.
  SourceRef portrait(obstest::createSource("image_source", "portrait", "{\"file\": " + quoted(kPortrait) + "}"));
  FilterOn weave(portrait.get(), filterSettings(TARNFX_PLUGIN_PATH, "\"param.Mix\": 0.0"));
  obstest::waitTicks(1);
  const Picture before = obstest::renderSource(portrait.get());
  obs_source_set_enabled(weave.get(), false);
  const Picture source = obstest::renderSource(portrait.get());
  obs_source_set_enabled(weave.get(), true);
  EXPECT_LE(largestDifference(before, source), 1);
  obstest::updateSource(weave.get(), "{\"param.Mix\": 1.0}");
  obstest::waitTicks(1);
  EXPECT_GT(largestDifference(obstest::renderSource(portrait.get()), source), 64) << "Mix 1 shows the network";
  obstest::updateSource(weave.get(), "{\"param.Mix\": 0.0}");
  obstest::waitTicks(1);
  EXPECT_LE(largestDifference(obstest::renderSource(portrait.get()), source), 1) << "Mix 0 again";
}

TEST_F(Obs, PropertiesShowTheEffectsParametersByGroupAndDisplayName) {
  SourceRef grey(obstest::createSource("color_source", "grey", colourSettings(kGrey, 160, 90)));
  FilterOn filter(grey.get(), filterSettings(TARNFX_CARELESS_EFFECT));
  obs_properties_t* props = obs_source_properties(filter.get());

  obs_property_t* effect = obs_properties_get(props, "effect");
  ASSERT_TRUE(effect);
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < obs_property_list_item_count(effect); ++i) {
    labels.push_back(obs_property_list_item_name(effect, i));
  }
  for (const char* listed : {"CarelessEffect", "TarnNodeweave", "TarnTestEffects"}) {
    EXPECT_NE(std::find(labels.begin(), labels.end(), listed), labels.end()) << listed;
  }
  EXPECT_EQ(std::find(labels.begin(), labels.end(), "tarnfx-obs"), labels.end()) << "the module is no effect";

  obs_property_t* group = obs_properties_get(props, "group.Probe");
  ASSERT_TRUE(group);
  EXPECT_STREQ(obs_property_description(group), "Probe");
  obs_properties_t* probe = obs_property_group_content(group);
  struct Expected {
    obs_properties_t* in;
    const char* key;
    obs_property_type type;
    const char* description;
  } expected[] = {
      {probe, "param.Level", OBS_PROPERTY_FLOAT, "Glow Level"},  // display name (code 51)
      {probe, "param.Switch", OBS_PROPERTY_BOOL, "Switch"},
      {probe, "param.Flash", OBS_PROPERTY_BUTTON, "Flash"},
      {props, "param.Shape", OBS_PROPERTY_LIST, "Shape"},
      {props, "param.Steps", OBS_PROPERTY_INT, "Steps"},
      {props, "param.Caption", OBS_PROPERTY_TEXT, "Caption"},
  };
  for (const Expected& e : expected) {
    obs_property_t* p = obs_properties_get(e.in, e.key);
    ASSERT_TRUE(p) << e.key;
    EXPECT_EQ(obs_property_get_type(p), e.type) << e.key;
    EXPECT_STREQ(obs_property_description(p), e.description) << e.key;
  }
  obs_property_t* level = obs_properties_get(probe, "param.Level");
  EXPECT_EQ(obs_property_float_type(level), OBS_NUMBER_SLIDER);
  EXPECT_EQ(obs_property_float_max(level), 1.0);
  obs_property_t* steps = obs_properties_get(props, "param.Steps");
  EXPECT_EQ(obs_property_int_max(steps), 10);
  obs_property_t* shape = obs_properties_get(props, "param.Shape");
  ASSERT_EQ(obs_property_list_item_count(shape), 3u);
  EXPECT_STREQ(obs_property_list_item_name(shape, 2), "Star");
  obs_properties_destroy(props);

  // The defaults of the effect are the settings' defaults.
  obs_data_t* settings = obs_source_get_settings(filter.get());
  EXPECT_EQ(obs_data_get_double(settings, "param.Level"), 0.5);
  EXPECT_EQ(obs_data_get_int(settings, "param.Shape"), 1);
  EXPECT_STREQ(obs_data_get_string(settings, "param.Caption"), "hi");
  obs_data_release(settings);

  // A new filter runs Tarn Nodeweave, installed beside the module, with its parameters.
  FilterOn weave(grey.get(), "{}", "weave");
  settings = obs_source_get_settings(weave.get());
  EXPECT_EQ(fs::path(obs_data_get_string(settings, "effect")).filename(), "TarnNodeweave.so");
  obs_data_release(settings);
  props = obs_source_properties(weave.get());
  obs_property_t* mode = obs_properties_get(props, "param.Mode");
  ASSERT_TRUE(mode);
  EXPECT_STREQ(obs_property_list_item_name(mode, 1), "White");
  obs_property_t* volume = obs_properties_get(props, "param.Volume_3D");
  ASSERT_TRUE(volume);
  EXPECT_STREQ(obs_property_description(volume), "Volume 3D");
  obs_properties_destroy(props);
}

// The careless effect reports the host time it was sent (band 6, tenths of a second) and the
// frames it drew (band 7). OBS running late outputs a frame more than once and ticks the
// frame after it by as many frame steps: the counts allow for that.
TEST_F(Obs, TheEffectsClockCountsDrawnFramesOnly) {
  SourceRef grey(obstest::createSource("color_source", "grey", colourSettings(kGrey, 320, 180)));
  FilterOn filter(grey.get(), filterSettings(TARNFX_CARELESS_EFFECT));
  // The same source twice in one scene: OBS draws the filter twice a video frame, and the
  // effect draws once.
  obs_scene_t* scene = obs_scene_create_private("scene");
  obs_sceneitem_t* items[2] = {obs_scene_add(scene, grey.get()), obs_scene_add(scene, grey.get())};
  show(obs_scene_get_source(scene));
  Picture p = settledFrame();
  const int time0 = band(p, 6), frames0 = band(p, 7);
  p = tap_.next(10);
  const int drawn = band(p, 7) - frames0, tenths = band(p, 6) - time0;
  EXPECT_GE(drawn, 1);
  EXPECT_LE(drawn, 13) << "one effect frame a video frame, not two";
  EXPECT_GE(tenths, drawn) << "a tenth of a second a frame, or more when OBS ran late";
  EXPECT_LE(tenths, 15) << "OBS's ten frame steps, give or take its output's delay";

  // Hidden for two seconds: the clock stands still, and goes on by one frame step.
  const int time1 = band(p, 6), frames1 = band(p, 7);
  for (obs_sceneitem_t* item : items) obs_sceneitem_set_visible(item, false);
  tap_.next(20);
  for (obs_sceneitem_t* item : items) obs_sceneitem_set_visible(item, true);
  p = settledFrame();
  const int frames = band(p, 7) - frames1, seconds = band(p, 6) - time1;
  EXPECT_GE(frames, 1);
  EXPECT_GE(seconds, frames);
  EXPECT_LT(seconds, frames + 10) << "the two hidden seconds are not counted";
  obs_set_output_source(0, nullptr);
  obs_scene_release(scene);
}

// Two filters running one plug-in share it: the first one's end neither unloads it nor tells
// it to deinitialise (code 2) under the other's instance (the careless effect's lower half
// would turn red).
TEST_F(Obs, FiltersOfOneEffectShareItsPlugin) {
  SourceRef one(obstest::createSource("color_source", "one", colourSettings(kGrey, 160, 90)));
  SourceRef other(obstest::createSource("color_source", "other", colourSettings(kGrey, 160, 90)));
  auto first = std::make_unique<FilterOn>(one.get(), filterSettings(TARNFX_CARELESS_EFFECT), "first");
  FilterOn second(other.get(), filterSettings(TARNFX_CARELESS_EFFECT), "second");
  obstest::waitTicks(1);
  obstest::renderSource(one.get());
  obstest::renderSource(other.get());
  first.reset();
  obs_wait_for_destroy_queue();
  obstest::waitTicks(1);
  const Picture p = obstest::renderSource(other.get());
  EXPECT_EQ(band(p, 0), 128) << "the second filter draws on";
  EXPECT_EQ(p.at(0, p.height - 1)[0], 0) << "deinitialised under a live instance";
}

// ---- OBS's state around the effect -----------------------------------------------------------

// The careless effect leaves every piece of GL state it can changed (careless_effect.cpp): OBS
// must still draw its bands where they belong, with OBS's own colour filter after it.
TEST_F(Obs, OBSDrawsOnUndisturbedAfterACarelessEffect) {
  const std::string leftError = "Careless Probe left GL error 0x0500";
  const std::size_t saidBefore = obstest::loggedLinesWith(leftError).size();
  SourceRef grey(obstest::createSource("color_source", "grey", colourSettings(kGrey, 320, 180)));
  FilterOn careless(grey.get(), filterSettings(TARNFX_CARELESS_EFFECT));
  SourceRef colourFilter(obstest::createSource("color_filter", "obs colour", "{}"));
  obs_source_filter_add(grey.get(), colourFilter.get());
  show(grey.get());
  const Picture p = settledFrame();
  Picture expected = filled(320, 180, 0, 0, 0);
  const int bands[8] = {128, 0, 0, 128, 76, 2, -1, -1};  // time and frames vary
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 320; ++x) {
      const int b = bands[x * 8 / 320] < 0 ? p.at(x, y)[0] : bands[x * 8 / 320];
      std::fill_n(&expected.rgba[(static_cast<std::size_t>(y) * 320 + x) * 4], 3, static_cast<std::uint8_t>(b));
    }
  EXPECT_LE(largestDifference(p, expected), 1) << keepPictures("careless", p, expected);

  // OBS's state across a draw of the source, in which the effect draws a new frame, is as OBS
  // set it (off the output, the next draw after a tick is the effect's).
  obs_set_output_source(0, nullptr);
  obstest::waitTicks(1);
  std::string changes;
  obstest::renderSource(grey.get(), &changes);
  EXPECT_EQ(changes, "");
  // The error the effect left was cleared before OBS's next call, and said once.
  EXPECT_EQ(obstest::loggedLinesWith(leftError).size(), saidBefore + 1);
  obs_set_output_source(0, nullptr);
  obs_source_filter_remove(grey.get(), colourFilter.get());
}

// GL objects: every object alive in OBS's context, after the cycles as before them. Memory:
// what malloc has handed out and not taken back (Mesa's software drivers keep textures there
// too) after each cycle; the floor of the last ten cycles against that of the first ten after
// the warm-up. A leak of some 0.4 MB a cycle or more shows there (one filter's textures are
// 0.7 MB); the drivers' own bookkeeping moves the floor by up to about 12 MB (llvmpipe). A
// second filter runs Tarn Nodeweave on a source that is not shown, so that its programs stay
// compiled: otherwise each cycle compiles them anew, and zink's caches for them grow by some
// 60 MB before they stop growing.
TEST_F(Obs, FiftyAddRemoveCyclesLeaveMemoryAndGlObjectsFlat) {
  SourceRef grey(obstest::createSource("color_source", "grey", colourSettings(kGrey, 320, 180)));
  SourceRef unseen(obstest::createSource("color_source", "unseen", colourSettings(kGrey, 32, 18)));
  FilterOn compiled(unseen.get(), "{}", "compiled");
  obstest::waitTicks(1);
  obstest::renderSource(unseen.get());
  show(grey.get());
  auto cycle = [&] {
    {
      FilterOn filter(grey.get(), "{}");
      obstest::waitTicks(2);  // drawn at least once
    }
    // OBS's graphics thread lets go of the filter at the end of its frame, and a thread of
    // OBS's own destroys it then.
    obstest::waitTicks(2);
    obs_wait_for_destroy_queue();
  };
  auto allocated = [] {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
  };
  // OBS's and the driver's caches fill, and the plug-in's pool of one-frame targets holds
  // those of the last instance for the next one.
  for (int i = 0; i < 10; ++i) cycle();
  obs_enter_graphics();
  const testenv::GlCensus before = testenv::takeGlCensus();
  obs_leave_graphics();
  const double residentBefore = static_cast<double>(os_get_proc_resident_size()) / (1024.0 * 1024.0);
  std::vector<double> heap;
  for (int i = 0; i < 50; ++i) {
    cycle();
    heap.push_back(allocated());
  }
  const double floorGrowth = *std::min_element(heap.end() - 10, heap.end()) -
                             *std::min_element(heap.begin(), heap.begin() + 10);
  const double residentGrowth = static_cast<double>(os_get_proc_resident_size()) / (1024.0 * 1024.0) - residentBefore;
  obs_enter_graphics();
  const testenv::GlCensus after = testenv::takeGlCensus();
  obs_leave_graphics();
  std::printf("50 add/remove cycles: allocated memory's floor %+.2f MB (%.1f MB), resident %+.1f MB (%.1f MB); "
              "GL objects alive before: %s; after: %s\n",
              floorGrowth, heap.front(), residentGrowth, residentBefore, before.describe().c_str(),
              after.describe().c_str());
  RecordProperty("cycles_allocated_floor_growth_kb", static_cast<int>(floorGrowth * 1024.0));
  RecordProperty("cycles_resident_growth_kb", static_cast<int>(residentGrowth * 1024.0));
  EXPECT_EQ(after, before);
  EXPECT_LT(floorGrowth, 16.0);
}

// ---- Failures --------------------------------------------------------------------------------

TEST_F(Obs, ABrokenEffectShowsWhyAndTheSourceUnchanged) {
  const std::string notALibrary = kOutDir + "/notes.so";
  std::ofstream(notALibrary) << "not a shared object\n";
  struct Case {
    std::string effect, why;
  } cases[] = {
      {"/no/such/effect.so", "no such file: /no/such/effect.so"},
      {notALibrary, "cannot load " + notALibrary},
      {std::string(TARNFX_OBS_MODULE_DIR) + "/image-source.so", "exports no plugMain: not an FFGL plug-in"},
      {TARNFX_TEST_PLUGIN_PATH, "failed to start (code 18)"},  // its effect does not compile
  };
  SourceRef grey(obstest::createSource("color_source", "grey", colourSettings(kGrey, 320, 180)));
  show(grey.get());
  for (const Case& c : cases) {
    FilterOn filter(grey.get(), filterSettings(c.effect));
    const Picture p = settledFrame();
    EXPECT_LE(largestDifference(p, filled(320, 180, 128, 128, 128)), 0) << c.effect;
    EXPECT_NE(statusOf(filter.get()).find(c.why), std::string::npos) << statusOf(filter.get());
  }
}

// ---- Sizes and asynchronous sources ---------------------------------------------------------

TEST_F(Obs, FollowsASourceThatChangesSize) {
  SourceRef grey(obstest::createSource("color_source", "grey", colourSettings(kGrey, 160, 90)));
  FilterOn filter(grey.get(), filterSettings(TARNFX_CARELESS_EFFECT));
  for (int width : {160, 320, 96}) {
    obstest::updateSource(grey.get(), colourSettings(kGrey, width, width * 9 / 16));
    obstest::waitTicks(1);
    const Picture p = obstest::renderSource(grey.get());
    ASSERT_EQ(p.width, width);
    EXPECT_EQ(band(p, 0), 128) << width;
    EXPECT_NEAR(band(p, 4), 77, 1) << width;  // 0.3 of 255
    EXPECT_EQ(p.at(0, p.height - 1)[0], 0) << "the lower half is black at width " << width;
  }
}

TEST_F(Obs, AMediaSourcePlaysThroughTheFilter) {
  const std::string clip = kOutDir + "/colour_clip.mp4";
  fs::create_directories(kOutDir);
  const std::string make =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=0x806040:s=160x90:r=10:d=2 "
      "-pix_fmt yuv444p -c:v libx264 -qp 0 " + clip;
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  const std::string settings = "{\"local_file\": " + quoted(clip) + ", \"looping\": true, \"is_local_file\": true}";
  SourceRef media(obstest::createSource("ffmpeg_source", "clip", settings));
  FilterOn filter(media.get(), filterSettings(TARNFX_PLUGIN_PATH, "\"param.Mix\": 0.0"));
  show(media.get());
  tap_.next(10);
  const Picture through = settledFrame();
  obs_source_set_enabled(filter.get(), false);
  const Picture direct = settledFrame();
  ASSERT_EQ(obs_source_get_width(media.get()), 160u);
  EXPECT_NEAR(direct.at(80, 45)[0], 0x80, 3) << "the clip plays";
  EXPECT_LE(largestDifference(through, direct, 160, 90), 1) << keepPictures("media", through, direct);
}

// ---- An old context --------------------------------------------------------------------------

// Run with MESA_GL_VERSION_OVERRIDE=3.3 (tests/obs.cmake); skipped on a 4.1 context.
TEST_F(Obs, OldGlContextIsRefusedWithTheReasonAndTheSourceUnchanged) {
  GLint major = 0, minor = 0;
  obs_enter_graphics();
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  obs_leave_graphics();
  if (major > 4 || (major == 4 && minor >= 1)) GTEST_SKIP() << "OBS's context is OpenGL 4.1 or later";
  SourceRef grey(obstest::createSource("color_source", "grey", colourSettings(kGrey, 320, 180)));
  FilterOn filter(grey.get(), "{}");
  show(grey.get());
  EXPECT_LE(largestDifference(settledFrame(), filled(320, 180, 128, 128, 128)), 0);
  const std::string why = "FFGL effects need OpenGL 4.1, and OBS's context is OpenGL 3.3";
  EXPECT_NE(statusOf(filter.get()).find(why), std::string::npos) << statusOf(filter.get());
  EXPECT_FALSE(obstest::loggedLinesWith(why).empty());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ObsEnvironment);
  return RUN_ALL_TESTS();
}
