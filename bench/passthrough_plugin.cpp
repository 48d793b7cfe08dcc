// The cheapest plug-in the kit can make: its main program copies the input into the host's
// framebuffer. The benchmark runs it beside Nodeweave to show what the kit's own frame
// entry costs, as a floor no effect on the kit can go below.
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

  ffgl::FFResult Render(const kit::HostFrame& frame) override {
    MainProgram().use();
    glUniform1i(inputLoc_, 0);
    glUniform2f(maxUVLoc_, frame.maxU(), frame.maxV());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frame.inputTexture);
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
