// The tests run where scripts/test says they run: on the driver it names, on a 4.1 core
// debug context. A driver that failed to load must not let another one stand in silently.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gl_test_env.h"

namespace {

TEST(Driver, TestsRunOnTheNamedDriverWithA41CoreDebugContext) {
  testenv::context();
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::printf("GL_RENDERER: %s\n", renderer.c_str());
  if (const char* wanted = std::getenv("TARNFX_EXPECT_RENDERER")) {
    EXPECT_NE(renderer.find(wanted), std::string::npos) << renderer << " is not " << wanted;
  }
  GLint major = 0, minor = 0, profile = 0, flags = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
  EXPECT_EQ(major * 10 + minor, 41) << "the tests promise 4.1, no more";
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
  EXPECT_TRUE(flags & GL_CONTEXT_FLAG_DEBUG_BIT);
}

}  // namespace
