// The performance log through the DLL itself, in a user folder whose name is not ASCII: the
// folder comes from the environment as UTF-8, the marker is found and the log written with
// the wide-character calls, and its lines end in a bare line feed.
#include <windows.h>

#include <cstdio>
#include <regex>
#include <string>

#include "checks.h"
#include "host/host_gl.h"
#include "host/plugin_instance.h"
#include "kit/ffgl.h"
#include "platform/platform.h"
#include "plugin_session.h"
#include "host/wide_text.h"

namespace {

std::string readAll(const std::wstring& path) {
  std::string text;
  if (std::FILE* f = _wfopen(path.c_str(), L"rb")) {
    char buf[512];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace

WIN_CHECK(perf_log_in_a_non_ascii_user_folder) {
  REQUIRE_TRUE(env.gl != nullptr);
  using host::widen;
  // The candidate folder <USERPROFILE>\Documents\TarnFX\ with the marker in it.
  const std::string profile = env.scratchDir + "\\" + u8"Профиль-ü";
  const std::string folder = profile + "\\Documents\\TarnFX";
  for (const std::string& dir : {profile, profile + "\\Documents", folder})
    REQUIRE_TRUE(CreateDirectoryW(widen(dir).c_str(), nullptr));
  const std::wstring marker = widen(folder + "\\perf_on");
  std::FILE* f = _wfopen(marker.c_str(), L"wb");
  REQUIRE_TRUE(f != nullptr);
  std::fclose(f);

  // The candidate folders are built once per loaded library: set the variables first.
  wincheck::ScopedEnv userProfile(L"USERPROFILE", widen(profile).c_str());
  wincheck::ScopedEnv noOneDrive(L"OneDrive", nullptr);
  wincheck::ScopedEnv noPerf(L"FX_PERF", nullptr);
  auto lib = wincheck::loadPlugin(env);
  REQUIRE_TRUE(lib);

  host::HostFramebuffer out = host::HostFramebuffer::create(32, 32);
  host::InputTexture input = host::InputTexture::create(host::Image::filled(32, 32, 0.5f, 0.5f, 0.5f, 1.0f), 32, 32);
  auto instance = host::PluginInstance::create(*lib, out);
  REQUIRE_TRUE(instance != nullptr);
  // The monitor switches on at the first frame and writes its first line 5 s later.
  const std::wstring log = widen(folder + "\\perf.log");
  const double start = platform::monotonicSeconds();
  double t = 0;
  bool framesOk = true;
  while (platform::monotonicSeconds() - start < 15.0 && GetFileAttributesW(log.c_str()) == INVALID_FILE_ATTRIBUTES) {
    instance->setTime(t += 1.0 / 60.0);
    framesOk = instance->process(&input, out) == ffgl::FF_SUCCESS && framesOk;
    Sleep(5);
  }
  const double waited = platform::monotonicSeconds() - start;
  EXPECT_TRUE(framesOk);
  EXPECT_EQ(instance->deinstantiate(), ffgl::FF_SUCCESS);
  input.release();
  out.release();

  const std::string text = readAll(log);
  REQUIRE_TRUE(!text.empty());
  EXPECT_TRUE(waited >= 4.5);  // not before the 5 s window closed
  EXPECT_TRUE(text.find('\r') == std::string::npos);
  const std::regex line(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  Tarn Nodeweave {7}32x32 {4}scale 100% +\d+\.\d fps  gpu +-?\d+\.\d\d ms \(max +\d+\.\d\d\)  cpu +\d+\.\d\d ms \(max +\d+\.\d\d\)\n)");
  if (!std::regex_match(text, line)) wincheck::fail("unexpected log text: " + text, __FILE__, __LINE__);
}
