// Programs are shared between instances on one context through the process-wide cache.
// Observed from the host side: which program names are alive on the context.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <set>

#include "gl_debug.h"
#include "gl_test_env.h"

namespace {

std::set<GLuint> livePrograms() {
  std::set<GLuint> names;
  for (GLuint n = 1; n < 2048; ++n) {
    if (glIsProgram(n)) names.insert(n);
  }
  return names;
}

// Each test gets contexts of its own, so no other test's programs are in view.
class ProgramCache : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_ = testenv::loadNodeweave();  // on the shared context, which it makes current
    ASSERT_TRUE(lib_);
    ctx_ = testenv::createContext();
    ASSERT_TRUE(ctx_ && ctx_->makeCurrent());
    fb_ = host::HostFramebuffer::create(32, 32);
    input_ = host::InputTexture::create(host::Image::filled(32, 32, 1, 1, 1, 1), 32, 32);
  }
  void TearDown() override {
    ctx_->makeCurrent();
    input_.release();
    fb_.release();
    lib_.reset();
    testenv::context();
  }
  std::unique_ptr<host::GlContext> ctx_;
  std::unique_ptr<host::PluginLibrary> lib_;
  host::HostFramebuffer fb_;
  host::InputTexture input_;
};

// Programs outlive the instances that use them, so that an effect taken off and put back
// compiles nothing; they go when the library is deinitialised.
TEST_F(ProgramCache, FurtherInstancesCompileNothingEvenAfterTheLastOneWent) {
  auto first = host::PluginInstance::create(*lib_, fb_);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->process(&input_, fb_), 0u);
  const std::set<GLuint> afterFirst = livePrograms();
  EXPECT_GE(afterFirst.size(), 7u);  // main, mask, blur, motion, physics, stabiliser, smoothing, ...

  auto second = host::PluginInstance::create(*lib_, fb_);
  ASSERT_TRUE(second);
  ASSERT_EQ(second->process(&input_, fb_), 0u);
  EXPECT_EQ(livePrograms(), afterFirst);

  first.reset();  // the second instance still uses every program
  EXPECT_EQ(livePrograms(), afterFirst);
  EXPECT_EQ(second->process(&input_, fb_), 0u);
  second.reset();
  EXPECT_EQ(livePrograms(), afterFirst);

  auto third = host::PluginInstance::create(*lib_, fb_);
  ASSERT_TRUE(third);
  ASSERT_EQ(third->process(&input_, fb_), 0u);
  EXPECT_EQ(livePrograms(), afterFirst);
  EXPECT_TRUE(testenv::validPremultiplied(fb_.read()));
  third.reset();
  lib_->deinitialise();
  EXPECT_TRUE(livePrograms().empty());
}

TEST_F(ProgramCache, ProgramDeletedBehindTheCacheIsNotReused) {
  auto first = host::PluginInstance::create(*lib_, fb_);
  ASSERT_TRUE(first);
  const std::set<GLuint> before = livePrograms();
  for (GLuint n : before) glDeleteProgram(n);  // someone else's mistake on the shared context
  auto second = host::PluginInstance::create(*lib_, fb_);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->process(&input_, fb_), 0u);
  EXPECT_FALSE(livePrograms().empty());
  const host::Image img = fb_.read();
  EXPECT_TRUE(testenv::validPremultiplied(img));
  EXPECT_GT(img.at(16, 16)[3], 0.5f);
}

TEST_F(ProgramCache, EachContextGetsItsOwnPrograms) {
  auto onFirst = host::PluginInstance::create(*lib_, fb_);
  ASSERT_TRUE(onFirst);
  ASSERT_EQ(onFirst->process(&input_, fb_), 0u);

  auto other = testenv::createContext();
  ASSERT_TRUE(other && other->makeCurrent());
  EXPECT_TRUE(livePrograms().empty());
  auto fb = host::HostFramebuffer::create(32, 32);
  auto input = host::InputTexture::create(host::Image::filled(32, 32, 1, 1, 1, 1), 32, 32);
  {
    auto onOther = host::PluginInstance::create(*lib_, fb);
    ASSERT_TRUE(onOther);
    EXPECT_EQ(onOther->process(&input, fb), 0u);
    EXPECT_GE(livePrograms().size(), 7u);
    EXPECT_TRUE(testenv::validPremultiplied(fb.read()));
  }
  EXPECT_GE(livePrograms().size(), 7u);  // kept there for the next instance
  input.release();
  fb.release();
  ctx_->makeCurrent();
  EXPECT_EQ(onFirst->process(&input_, fb_), 0u);
}

}  // namespace
