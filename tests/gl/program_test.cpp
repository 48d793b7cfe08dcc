// The kit's program types on a real context: moving a program, the error line of a failed
// link, and the lazily built program of optional features.
#include <gtest/gtest.h>

#include <string>

#include "gl_test_env.h"
#include "glsl_texts.h"
#include "kit/gl.h"
#include "kit/gl_loader.h"
#include "kit/lazy_program.h"
#include "kit/program.h"
#include "kit/program_cache.h"
#include "platform/platform.h"
#include "stdout_capture.h"

namespace {

// Texts of their own, so that no other program of the process is shared through the cache.
const char* const kGoodFragment =
    "#version 410 core\nin vec2 uv;\nout vec4 fragColor;\nvoid main() { fragColor = vec4(uv, 0.25, 1.0); }\n";
const char* const kBrokenFragment =
    "#version 410 core\nout vec4 fragColor;\nvoid main() { fragColor = notDeclared; }\n";

// A fragment text of its own for each name.
std::string namedFragment(const char* name) {
  return std::string("#version 410 core\n// ") + name +
         "\nin vec2 uv;\nout vec4 fragColor;\nvoid main() { fragColor = vec4(uv, 0.5, 1.0); }\n";
}

// Whether anyone still holds the program: released programs stay compiled in the cache for
// later users until the unused ones of the context are dropped, which this does first.
bool stillHeld(unsigned name) {
  kit::program_cache::dropUnused(platform::currentGlContext());
  return glIsProgram(name);
}

int errorLines(const std::string& out) {
  int n = 0;
  for (std::size_t p = out.find("Shader error: "); p != std::string::npos; p = out.find("Shader error: ", p + 1)) ++n;
  return n;
}

class ProgramGl : public ::testing::Test {
 protected:
  void SetUp() override {
    testenv::context();
    ASSERT_TRUE(kit::ensureGlLoaded());
    kit::program_cache::dropUnused(platform::currentGlContext());  // what earlier tests left
  }
};

TEST_F(ProgramGl, MoveAssignmentGivesBackTheProgramItReplaces) {
  kit::Program kept, replaced;
  ASSERT_TRUE(kept.compile(glsl::pass_quad_vertex, namedFragment("move: kept")));
  ASSERT_TRUE(replaced.compile(glsl::pass_quad_vertex, namedFragment("move: replaced")));
  const unsigned keptName = kept.name(), replacedName = replaced.name();
  const std::size_t cached = kit::program_cache::size();

  replaced = std::move(kept);
  EXPECT_EQ(replaced.name(), keptName);
  EXPECT_FALSE(kept.valid());
  EXPECT_FALSE(stillHeld(replacedName)) << "the replaced program was its last user's";
  EXPECT_EQ(kit::program_cache::size(), cached - 1);

  replaced.release();
  EXPECT_FALSE(stillHeld(keptName));
  EXPECT_EQ(kit::program_cache::size(), cached - 2);
}

TEST_F(ProgramGl, LinkFailureWritesOneFragmentErrorLineAndFails) {
  // Both stages compile; the varying's types do not match.
  const char* const vertex =
      "#version 410 core\nlayout(location = 0) in vec4 vPosition;\nout vec2 uv;\n"
      "void main() { gl_Position = vPosition; uv = vPosition.xy; }\n";
  const char* const fragment =
      "#version 410 core\nin vec3 uv;\nout vec4 fragColor;\nvoid main() { fragColor = vec4(uv, 1.0); }\n";
  const std::size_t cached = kit::program_cache::size();
  kit::Program program;
  testenv::StdoutCapture capture;
  EXPECT_FALSE(program.compile(vertex, fragment));
  const std::string out = capture.finish();
  EXPECT_EQ(out.rfind("Fragment Shader error: ", 0), 0u) << out;
  EXPECT_EQ(errorLines(out), 1) << out;
  EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line";
  EXPECT_FALSE(program.valid());
  EXPECT_EQ(kit::program_cache::size(), cached);
}

TEST_F(ProgramGl, LazyProgramIsBuiltOnFirstUseAndKeptUntilRelease) {
  kit::LazyProgram lazy(glsl::pass_quad_vertex, kGoodFragment);
  EXPECT_EQ(lazy.state(), kit::LazyProgram::State::Unmade);
  EXPECT_FALSE(lazy.program().valid());
  ASSERT_TRUE(lazy.ready());
  EXPECT_EQ(lazy.state(), kit::LazyProgram::State::Valid);
  const unsigned name = lazy.program().name();
  EXPECT_TRUE(glIsProgram(name));
  EXPECT_TRUE(lazy.ready());
  EXPECT_EQ(lazy.program().name(), name);
  lazy.release();
  EXPECT_EQ(lazy.state(), kit::LazyProgram::State::Unmade);
  EXPECT_FALSE(stillHeld(name));
  EXPECT_TRUE(lazy.ready());
  lazy.release();
}

TEST_F(ProgramGl, FailedLazyProgramIsTriedOnceUntilRelease) {
  kit::LazyProgram lazy(glsl::pass_quad_vertex, kBrokenFragment);
  testenv::StdoutCapture capture;
  EXPECT_FALSE(lazy.ready());
  EXPECT_FALSE(lazy.ready());
  EXPECT_FALSE(lazy.ready());
  EXPECT_EQ(errorLines(capture.finish()), 1);
  EXPECT_EQ(lazy.state(), kit::LazyProgram::State::Failed);

  testenv::StdoutCapture again;
  lazy.release();
  EXPECT_EQ(lazy.state(), kit::LazyProgram::State::Unmade);
  EXPECT_FALSE(lazy.ready());
  EXPECT_EQ(errorLines(again.finish()), 1);
}

TEST_F(ProgramGl, AbandonedLazyProgramIsDroppedAndNotBuiltAgainBeforeRelease) {
  kit::LazyProgram lazy(glsl::pass_quad_vertex, kGoodFragment);
  ASSERT_TRUE(lazy.ready());
  const unsigned name = lazy.program().name();
  lazy.abandon();
  EXPECT_FALSE(stillHeld(name));
  EXPECT_EQ(lazy.state(), kit::LazyProgram::State::Failed);
  EXPECT_FALSE(lazy.ready());
  lazy.release();
  EXPECT_TRUE(lazy.ready());
  lazy.release();
}

}  // namespace
