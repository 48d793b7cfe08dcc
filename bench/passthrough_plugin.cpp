// The cheapest plug-in the kit can make: its main program copies the input into the host's
// framebuffer. The benchmark runs it beside Nodeweave to show what the kit's own frame
// entry costs, as a floor no effect on the kit can go below.
#include <algorithm>

#include "kit/gl.h"
#include "kit/plugin.h"
#include "kit/plugin_info.h"

namespace {

const char* const kCopyText =
    "void main()\n"
    "{\n"
    "    fragColor = texture(inputTexture, i_uv);\n"
    "}\n";

class KitPassThrough : public kit::Plugin {
 public:
  KitPassThrough() {
    SetMinInputs(1);
    SetMaxInputs(1);
    SetFragmentShader(kCopyText);
  }

 protected:
  ffgl::FFResult Init() override {
    inputLoc_ = MainProgram().location("inputTexture");
    maxUVLoc_ = MainProgram().location("maxUV");
    return ffgl::FF_SUCCESS;
  }

  ffgl::FFResult Render(ffgl::ProcessOpenGLStruct* frame) override {
    if (!frame || frame->numInputTextures == 0 || !frame->inputTextures || !frame->inputTextures[0]) {
      return ffgl::FF_FAIL;
    }
    const ffgl::FFGLTextureStruct& in = *frame->inputTextures[0];
    const float hw = static_cast<float>(std::max<std::uint32_t>(in.HardwareWidth, 1u));
    const float hh = static_cast<float>(std::max<std::uint32_t>(in.HardwareHeight, 1u));
    glUniform1i(inputLoc_, 0);
    glUniform2f(maxUVLoc_, static_cast<float>(in.Width) / hw, static_cast<float>(in.Height) / hh);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, in.Handle);
    ScreenQuad().draw();
    glBindTexture(GL_TEXTURE_2D, 0);
    return ffgl::FF_SUCCESS;
  }

 private:
  int inputLoc_ = -1;
  int maxUVLoc_ = -1;
};

kit::Plugin* createPassThrough() { return new KitPassThrough(); }

}  // namespace

namespace kit {

const PluginDescriptor& pluginDescriptor() {
  static const PluginDescriptor descriptor = {
      // API 2.1, id "TNBP" (no terminator), 16-character name field, effect.
      {2, 1, {'T', 'N', 'B', 'P'}, "Kit PassThrough", ffgl::FF_EFFECT},
      {1, 0, "", "", 0, nullptr},
      true,
      &createPassThrough,
  };
  return descriptor;
}

}  // namespace kit
