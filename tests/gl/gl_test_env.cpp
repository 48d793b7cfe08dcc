#include "gl_test_env.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "gl_debug.h"
#include "host/image_io.h"

namespace testenv {

host::GlContext& context() {
  static std::unique_ptr<host::GlContext> ctx = [] {
    std::string error;
    auto c = testenv::createContext(&error);
    if (!c) {
      std::fprintf(stderr, "no GL context: %s\n", error.c_str());
      std::abort();
    }
    c->makeCurrent();
    if (!host::loadHostGl(&error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    return c;
  }();
  ctx->makeCurrent();
  return *ctx;
}

std::unique_ptr<host::PluginLibrary> loadFresh(const std::string& path) {
  context();
  std::string error;
  auto lib = host::PluginLibrary::load(path, true, &error);
  if (!lib) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  if (!lib->initialise(&error)) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  return lib;
}

std::unique_ptr<host::PluginLibrary> loadNodeweave() { return loadFresh(TARNFX_PLUGIN_PATH); }

std::unique_ptr<host::PluginLibrary> loadTestEffect(const std::string& name) {
  setenv("TARNFX_TEST_EFFECT", name.c_str(), 1);
  return loadFresh(TARNFX_TEST_PLUGIN_PATH);
}

void expectHostState(const host::HostFramebuffer& fb) {
  const std::string problems = host::checkStateContract(fb.fbo, 0, 0, fb.width, fb.height);
  EXPECT_TRUE(problems.empty()) << problems;
}

::testing::AssertionResult validPremultiplied(const host::Image& img, float tolerance) {
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const float* p = img.at(x, y);
      for (int c = 0; c < 4; ++c) {
        if (!std::isfinite(p[c])) return ::testing::AssertionFailure() << "non-finite at " << x << "," << y;
      }
      if (p[3] < -tolerance || p[3] > 1.0f + tolerance) {
        return ::testing::AssertionFailure() << "alpha " << p[3] << " at " << x << "," << y;
      }
      for (int c = 0; c < 3; ++c) {
        if (p[c] > p[3] + tolerance || p[c] < -tolerance) {
          return ::testing::AssertionFailure() << "channel " << c << " = " << p[c] << " above alpha " << p[3]
                                               << " at " << x << "," << y;
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

void writeFailureImages(const std::string& folder, const std::string& name,
                        std::initializer_list<std::pair<const char*, const host::Image*>> images) {
  namespace fs = std::filesystem;
  const char* root = std::getenv("TARNFX_TEST_OUTPUT");
  const fs::path dir = (root ? fs::path(root) : fs::current_path() / "test-output") / folder;
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const auto& [kind, image] : images) {
    std::string error;
    EXPECT_TRUE(host::writePng((dir / (name + "_" + kind + ".png")).string(), *image, &error)) << error;
  }
  ADD_FAILURE() << "images written to " << dir.string();
}

}  // namespace testenv
