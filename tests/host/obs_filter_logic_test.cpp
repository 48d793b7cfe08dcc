// The OBS filter's parts without OBS: the effect's clock, the parameter mailbox between the
// interface and graphics threads, and where effects are found.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "host/obs/effect_folders.h"
#include "host/obs/elf_exports.h"
#include "host/obs/filter_clock.h"
#include "host/obs/param_mailbox.h"

namespace {

namespace fs = std::filesystem;
using obsfx::FilterClock;
using obsfx::ParamValue;

// ---- Clock -------------------------------------------------------------------------------

TEST(FilterClock, StartsAtZeroAndStepsByTheTickBeforeEachNewFrame) {
  FilterClock clock;
  FilterClock::Frame f = clock.draw();
  EXPECT_TRUE(f.isNew);
  EXPECT_EQ(f.time, 0.0);
  f = clock.draw();  // drawn again in the same video frame (a second view)
  EXPECT_FALSE(f.isNew);
  EXPECT_EQ(f.time, 0.0);
  clock.tick(0.1f);
  f = clock.draw();
  EXPECT_TRUE(f.isNew);
  EXPECT_DOUBLE_EQ(f.time, 0.1f);
  // OBS running late ticks a longer step: the effect's time keeps pace with OBS's.
  clock.tick(0.3f);
  EXPECT_DOUBLE_EQ(clock.draw().time, double{0.1f} + double{0.3f});
}

TEST(FilterClock, HiddenTimeIsNotCounted) {
  FilterClock clock;
  clock.draw();
  for (int i = 0; i < 50; ++i) clock.tick(0.1f);  // five seconds hidden: ticks, no draws
  const FilterClock::Frame f = clock.draw();
  EXPECT_TRUE(f.isNew);
  EXPECT_DOUBLE_EQ(f.time, 0.1f) << "one frame step, not five seconds";
}

TEST(FilterClock, TicksThatAreNotTimeCountAsNone) {
  FilterClock clock;
  clock.draw();
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.5f}) {
    clock.tick(bad);
    const FilterClock::Frame f = clock.draw();
    EXPECT_TRUE(f.isNew) << bad;
    EXPECT_EQ(f.time, 0.0) << bad;
  }
}

// ---- Parameter mailbox ---------------------------------------------------------------------

ParamValue number(std::uint32_t index, float value) { return {index, value, {}, false}; }
ParamValue text(std::uint32_t index, const std::string& value) { return {index, 0.0f, value, true}; }
using Values = std::vector<ParamValue>;

TEST(ParamMailbox, TheInstanceTakesEachChangeOnce) {
  obsfx::ParamMailbox box;
  box.post({number(0, 0.5f), text(1, "a")});
  EXPECT_EQ(box.take(), (Values{number(0, 0.5f), text(1, "a")}));  // a first post is all new
  EXPECT_TRUE(box.take().empty());
  box.post({number(0, 0.5f), text(1, "a")});  // the same settings again
  EXPECT_TRUE(box.take().empty());
  box.post({number(0, 0.5f), text(1, "b")});
  box.post({number(0, 0.25f), text(1, "b")});  // two posts before a frame: both changes arrive
  EXPECT_EQ(box.take(), (Values{number(0, 0.25f), text(1, "b")}));
  // A new instance starts at its defaults: it takes every value.
  EXPECT_EQ(box.takeAll(), (Values{number(0, 0.25f), text(1, "b")}));
  EXPECT_TRUE(box.take().empty());
  box.reset();  // another effect
  EXPECT_TRUE(box.takeAll().empty());
}

TEST(ParamMailbox, AnEventIsPressedThenReleased) {
  obsfx::ParamMailbox box;
  box.post({number(0, 1.0f)});
  box.take();
  box.press(4);
  EXPECT_EQ(box.take(), (Values{number(4, 1.0f)}));
  EXPECT_EQ(box.take(), (Values{number(4, 0.0f)}));
  EXPECT_TRUE(box.take().empty());
  // Pressed again before the release went out: released, then pressed anew in one take.
  box.press(4);
  box.take();
  box.press(4);
  EXPECT_EQ(box.take(), (Values{number(4, 0.0f), number(4, 1.0f)}));
}

// ---- Effect folders ------------------------------------------------------------------------

std::string libraryOf(const void* symbol) {
  Dl_info info{};
  return dladdr(symbol, &info) && info.dli_fname ? info.dli_fname : "";
}

TEST(ElfExports, DefinedDynamicSymbolsOnly) {
  const std::string libc = libraryOf(reinterpret_cast<const void*>(&std::fopen));
  ASSERT_FALSE(libc.empty());
  EXPECT_TRUE(obsfx::elfDefinesSymbol(libc, "fopen"));
  EXPECT_FALSE(obsfx::elfDefinesSymbol(libc, "plugMain"));
  EXPECT_FALSE(obsfx::elfDefinesSymbol(libc, "fope"));
  EXPECT_TRUE(obsfx::elfDefinesSymbol(TARNFX_PLUGIN_PATH, "plugMain"));
  EXPECT_FALSE(obsfx::elfDefinesSymbol("/proc/self/exe", "fopen")) << "imported, not defined";

  const fs::path dir = fs::temp_directory_path() / ("obs_elf_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "text.so") << "not an ELF file\n";
  EXPECT_FALSE(obsfx::elfDefinesSymbol((dir / "text.so").string(), "plugMain"));
  // Cut off after the headers, and in the middle of the symbol tables.
  std::ifstream whole(TARNFX_PLUGIN_PATH, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  for (std::size_t size : {std::size_t{64}, bytes.size() / 2, bytes.size() - 1}) {
    std::ofstream(dir / "cut.so", std::ios::binary) << bytes.substr(0, size);
    EXPECT_FALSE(obsfx::elfDefinesSymbol((dir / "cut.so").string(), "plugMain")) << size;
  }
  EXPECT_FALSE(obsfx::elfDefinesSymbol((dir / "missing.so").string(), "plugMain"));
  fs::remove_all(dir);
}

TEST(EffectFolders, ModuleFolderThenThePathVariableThenTheUsualPlaces) {
  using Folders = std::vector<std::string>;
  EXPECT_EQ(obsfx::effectFolders("/obs/plugins/tarnfx-obs/bin/64bit", "/a::/b", "/home/u"),
            (Folders{"/obs/plugins/tarnfx-obs/bin/64bit", "/a", "/b", "/home/u/.local/lib/ffgl", "/usr/local/lib/ffgl",
                     "/usr/lib/ffgl"}));
  EXPECT_EQ(obsfx::effectFolders("/m", nullptr, nullptr), (Folders{"/m", "/usr/local/lib/ffgl", "/usr/lib/ffgl"}));
}

TEST(EffectFolders, ListsFfglPluginsOnceEachAndChoosesTarnNodeweave) {
  const fs::path root = fs::temp_directory_path() / ("obs_effects_" + std::to_string(::getpid()));
  const fs::path first = root / "first", second = root / "second";
  fs::create_directories(first);
  fs::create_directories(second);
  fs::copy_file(TARNFX_PLUGIN_PATH, first / "TarnNodeweave.so");
  fs::copy_file(TARNFX_PLUGIN_PATH, second / "TarnNodeweave.so");
  fs::copy_file(TARNFX_PLUGIN_PATH, second / "Another.so");
  std::ofstream(first / "notes.so") << "not a plug-in\n";
  std::ofstream(first / "TarnNodeweave.txt") << "not a library\n";
  fs::copy_file(libraryOf(reinterpret_cast<const void*>(&std::fopen)), second / "libc.so");  // no plugMain
  const std::vector<obsfx::EffectFile> found =
      obsfx::findEffects({second.string(), first.string(), (first / ".." / "first").string(), "/no/such/folder"});
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].label, "Another");
  EXPECT_EQ(found[1].label, "TarnNodeweave");
  EXPECT_EQ(found[2].label, "TarnNodeweave (" + first.string() + ")");
  EXPECT_EQ(obsfx::defaultEffect(found), (second / "TarnNodeweave.so").string());
  EXPECT_EQ(obsfx::defaultEffect({}), "");
  fs::remove_all(root);
}

}  // namespace
