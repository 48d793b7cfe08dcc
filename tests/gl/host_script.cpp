#include "host_script.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>

#include "kit/ffgl.h"

namespace testenv {

using namespace ffgl;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMaxF = std::numeric_limits<float>::max();

// Values hosts send by mistake or on purpose, and the edges of every range.
constexpr float kFloats[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 3.0f, 11.0f,
                             60.0f, 0.0005f, 1e-40f, kMaxF, -kMaxF, 0.999f, 100.0f, 0.35f, 0.25f, 6.0f, 12.0f};
constexpr double kTimes[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             -1.0,
                             0.0,
                             1e300,
                             -1e300,
                             4095.9,
                             4096.1,
                             1e9,
                             -5.0,
                             std::numeric_limits<double>::denorm_min()};
// Record sizes: the edges and a few real ones. Sizes a little below the driver's limit are
// left out on purpose: a record that claims a 16000-texel input makes the plug-in allocate
// a texture that size, which is legal and slow, not a fault.
constexpr std::uint32_t kSizes[] = {0,    1,    2,     3,     15,         16,         17,        32,
                                    64,   100,  480,   1000,  1920,       2048,       16385,     65535,
                                    1u << 20, 0x7FFFFFFFu, 0xFFFFFFFFu};
// The codes a host may send; retired and unknown ones are among them.
constexpr std::uint32_t kCodes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                    18, 19, 20, 21, 22, 23, 24, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
                                    41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 8,  8,  17, 17, 17, 20};
// Codes that need a live instance: any other handle must get FF_FAIL.
constexpr std::uint32_t kInstanceCodes[] = {7, 8, 9, 16, 17, 19, 20, 21, 22, 23, 37, 38, 39, 40, 46};

template <typename T, std::size_t N>
constexpr std::size_t count(const T (&)[N]) {
  return N;
}

bool needsInstance(std::uint32_t code) {
  return std::find(std::begin(kInstanceCodes), std::end(kInstanceCodes), code) != std::end(kInstanceCodes);
}

FFMixed pointerInput(const void* p) {
  FFMixed m;
  m.PointerValue = const_cast<void*>(p);
  return m;
}

// A value input whose upper 32 bits are garbage, as some hosts send it.
FFMixed valueInput(std::uint32_t low, std::uint32_t high) {
  FFMixed m;
  m.PointerValue = reinterpret_cast<void*>((static_cast<std::uintptr_t>(high) << 32) | low);
  return m;
}

bool plausiblePointer(FFMixed r) { return r.PointerValue != nullptr && r.UIntValue != FF_FAIL; }

host::Image subjectImage(int w, int h) {
  // A soft disk of a colourful subject on a transparent ground, premultiplied.
  host::Image img = host::Image::filled(w, h, 0, 0, 0, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
      const float d = std::hypot(u - 0.5f, v - 0.5f);
      const float a = std::clamp((0.4f - d) * 10.0f, 0.0f, 1.0f);
      float* p = img.at(x, y);
      p[0] = a * u;
      p[1] = a * v;
      p[2] = a * (1.0f - u);
      p[3] = a;
    }
  }
  return img;
}

}  // namespace

// Reads the script front to back; past the end every read gives 0.
class HostScript::Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  std::uint8_t u8() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(u8()) << (8 * i);
    return v;
  }
  float f32() {
    const std::uint8_t s = u8();
    if (s < 0xE0) return kFloats[s % count(kFloats)];
    const std::uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  std::uint32_t floatBits() {
    const float f = f32();
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
  }
  std::uint32_t size() {
    const std::uint8_t s = u8();
    return s < 0x80 ? kSizes[s % count(kSizes)] : static_cast<std::uint32_t>(s - 0x80);
  }
  // Mostly valid parameter indices, sometimes past the list or far out.
  std::uint32_t param() {
    const std::uint8_t s = u8();
    if (s < 0xF0) return s % 25u;
    const std::uint32_t far[] = {0xFFFFFFFFu, 0x80000000u, 1000u, 23u};
    return far[s % 4];
  }
  std::string text() {
    const std::size_t n = u8() % 40;
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(u8() | 1);  // no NUL inside
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

ScriptScene ScriptScene::create() {
  ScriptScene s;
  // Wide outputs keep the analysis fields (always 480 wide) short, so frames are quick on
  // llvmpipe; float outputs show a NaN or a colour above alpha as it is.
  s.outputs.push_back(host::HostFramebuffer::create(48, 6, GL_RGBA32F));
  s.outputs.push_back(host::HostFramebuffer::create(17, 3, GL_RGBA32F));
  s.outputs.push_back(host::HostFramebuffer::create(1, 1, GL_RGBA32F));
  s.outputs.push_back(host::HostFramebuffer::create(64, 4, GL_RGBA8));
  s.inputs.push_back(host::InputTexture::create(subjectImage(32, 18), 32, 18));
  s.inputs.push_back(host::InputTexture::create(subjectImage(24, 10), 32, 16));
  s.inputs.push_back(host::InputTexture::create(subjectImage(1, 1), 1, 1));
  s.inputs.push_back(host::InputTexture::create(subjectImage(64, 36), 128, 64));
  glGenTextures(1, &s.deletedTexture);
  glBindTexture(GL_TEXTURE_2D, s.deletedTexture);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &s.deletedTexture);
  return s;
}

void ScriptScene::release() {
  for (auto& o : outputs) o.release();
  for (auto& i : inputs) i.release();
  outputs.clear();
  inputs.clear();
}

std::string pictureProblem(const host::Image& img, bool strict, float tolerance) {
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const float* p = img.at(x, y);
      std::ostringstream where;
      where << " at " << x << "," << y << " (" << p[0] << ", " << p[1] << ", " << p[2] << ", " << p[3] << ")";
      for (int c = 0; c < 4; ++c) {
        if (!std::isfinite(p[c])) return "non-finite value" + where.str();
      }
      if (p[3] < -tolerance || p[3] > 1.0f + tolerance) return "alpha outside 0..1" + where.str();
      if (!strict) continue;
      for (int c = 0; c < 3; ++c) {
        if (p[c] < -tolerance || p[c] > p[3] + tolerance) return "colour outside 0..alpha" + where.str();
      }
    }
  }
  return {};
}

HostScript::HostScript(const host::PluginLibrary& lib, const ScriptScene& scene, Report report)
    : lib_(lib), scene_(scene), report_(std::move(report)), foreign_(256, 0xA5) {
  studio3DIndex_ = host::PluginLibrary::findParam(lib_.queryParameters(), "Studio_3D");
}

void HostScript::fail(const std::string& what) {
  if (failed_) return;
  failed_ = true;
  report_(what);
}

bool HostScript::isLive(const void* instance) const {
  return instance && std::find(live_.begin(), live_.end(), instance) != live_.end();
}

void* HostScript::pickInstance(std::uint8_t s) {
  switch (s % 8) {
    case 0:
      return nullptr;
    case 5:
      return stale_;
    case 6:
      return foreign_.data();
    default:
      return live_.empty() ? nullptr : live_[s % live_.size()];
  }
}

void HostScript::bindOutput(std::size_t index) {
  output_ = index % scene_.outputs.size();
  const host::HostFramebuffer& fb = scene_.outputs[output_];
  glBindFramebuffer(GL_FRAMEBUFFER, fb.fbo);
  glViewport(0, 0, fb.width, fb.height);
}

void HostScript::checkAfterCall(std::uint32_t code) {
  const host::HostFramebuffer& fb = scene_.outputs[output_];
  const std::string problems = host::checkStateContract(fb.fbo, 0, 0, fb.width, fb.height);
  if (!problems.empty()) fail("code " + std::to_string(code) + " left the GL state changed: " + problems);
}

void HostScript::checkPicture(void* instance, bool drawn) {
  // The Studio 3D look may put colour above alpha in its highlights by design; with it on,
  // the picture must still be finite with alpha in 0..1. So must the picture after a frame
  // that failed: the output holds what it held before (the script may have left the clear
  // out), perhaps a Studio 3D picture of another instance or of an earlier script.
  bool strict = drawn;
  if (strict && studio3DIndex_ >= 0) {
    const std::uint32_t bits = lib_.callU(FF_GET_PARAMETER, static_cast<std::uint32_t>(studio3DIndex_), instance);
    float studio3D;
    std::memcpy(&studio3D, &bits, sizeof studio3D);
    strict = !(studio3D > 0.001f);
  }
  const host::Image img = scene_.outputs[output_].read();
  const std::string problem = pictureProblem(img, strict);
  if (!problem.empty()) fail("frame on a " + std::to_string(img.width) + "x" + std::to_string(img.height) + " output: " + problem);
}

void HostScript::play(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  bindOutput(0);
  for (int ops = 0; !in.empty() && !failed_ && ops < 256; ++ops) step(in);
  for (void* instance : live_) {
    bindOutput(output_);
    if (lib_.callU(FF_DEINSTANTIATE_GL, 0u, instance) != FF_SUCCESS) fail("code 19 failed on a live instance");
    checkAfterCall(FF_DEINSTANTIATE_GL);
  }
  live_.clear();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void HostScript::step(Bytes& in) {
  const std::uint8_t c = in.u8();
  const std::uint32_t code = c < 0xF0 ? kCodes[c % count(kCodes)] : in.u32();
  void* instance = pickInstance(in.u8());
  const std::uint8_t flags = in.u8();
  bindOutput(output_);
  call(code, instance, in, flags);
}

void HostScript::call(std::uint32_t code, void* instance, Bytes& in, std::uint8_t flags) {
  const bool nullRecord = (flags & 1) != 0;
  const bool live = isLive(instance);
  FFMixed result;
  switch (code) {
    case FF_PROCESS_OPENGL:
      process(instance, in, flags);
      return;
    case FF_INSTANTIATE_GL:
    case FF_RESIZE:
      instantiateOrResize(code, instance, in, flags);
      return;
    case FF_DEINSTANTIATE_GL:
      result = lib_.call(code, valueInput(0u, 0u), instance);
      if (live) {
        live_.erase(std::find(live_.begin(), live_.end(), instance));
        stale_ = instance;
        if (result.UIntValue != FF_SUCCESS) fail("code 19 failed on a live instance");
      }
      break;
    case FF_SET_PARAMETER: {
      auto rec = std::make_unique<SetParameterStruct>();
      rec->ParameterNumber = in.param();
      const std::uint32_t bits = in.floatBits();
      rec->NewParameterValue = valueInput(bits, in.u32());
      result = lib_.call(code, pointerInput(nullRecord ? nullptr : rec.get()), instance);
      break;
    }
    case FF_SET_TIME: {
      const std::uint8_t s = in.u8();
      if (s >= 0x40) {
        hostTime_ += 1.0 / 60.0;  // the usual case: time runs on
      } else {
        hostTime_ = kTimes[s % count(kTimes)];
      }
      auto t = std::make_unique<double>(hostTime_);
      result = lib_.call(code, pointerInput(nullRecord ? nullptr : t.get()), instance);
      break;
    }
    case FF_SET_BEAT_INFO: {
      auto rec = std::make_unique<SetBeatinfoStruct>();
      rec->bpm = in.f32();
      rec->barPhase = in.f32();
      result = lib_.call(code, pointerInput(nullRecord ? nullptr : rec.get()), instance);
      break;
    }
    case FF_SET_HOST_INFO: {
      const std::string name = in.text(), version = in.text();
      auto rec = std::make_unique<SetHostinfoStruct>();
      rec->name = (flags & 2) ? nullptr : name.c_str();
      rec->version = (flags & 4) ? nullptr : version.c_str();
      result = lib_.call(code, pointerInput(nullRecord ? nullptr : rec.get()), instance);
      break;
    }
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
      auto rec = std::make_unique<GetParameterElementStruct>();
      rec->ParameterNumber = in.param();
      const std::uint8_t e = in.u8();
      rec->ElementNumber = e < 0xF0 ? e % 14u : 0xFFFFFFFFu;
      result = lib_.call(code, pointerInput(nullRecord ? nullptr : rec.get()), instance);
      if (code == FF_GET_PARAMETER_ELEMENT_NAME && result.PointerValue) {
        (void)std::strlen(static_cast<const char*>(result.PointerValue));
      }
      break;
    }
    case FF_SET_PARAMETER_ELEMENT_VALUE: {
      auto rec = std::make_unique<SetParameterElementValueStruct>();
      rec->ParameterNumber = in.param();
      rec->ElementNumber = in.u8() % 14u;
      const std::uint32_t bits = in.floatBits();
      rec->NewParameterValue = valueInput(bits, in.u32());
      result = lib_.call(code, pointerInput(nullRecord ? nullptr : rec.get()), instance);
      break;
    }
    case FF_GET_RANGE: {
      auto rec = std::make_unique<GetRangeStruct>();
      rec->parameterNumber = in.param();
      result = lib_.call(code, pointerInput(nullRecord ? nullptr : rec.get()), instance);
      break;
    }
    case FF_GET_THUMBNAIL: {
      std::vector<std::uint8_t> pixels(64);
      auto rec = std::make_unique<ThumbnailStruct>();
      rec->width = in.size();
      rec->height = in.size();
      rec->rgba = pixels.data();
      result = lib_.call(code, pointerInput(nullRecord ? nullptr : rec.get()), instance);
      break;
    }
    case FF_GET_PARAMETER_EVENTS: {
      std::vector<std::uint8_t> events(64);
      auto rec = std::make_unique<ParamEventsStruct>();
      rec->numEvents = in.u32();
      rec->events = events.data();
      result = lib_.call(code, pointerInput(nullRecord ? nullptr : rec.get()), instance);
      break;
    }
    case FF_GET_PARAMETER_GROUP:
    case FF_GET_PARAMETER_DISPLAY_NAME: {
      // The buffer is exactly as long as the plug-in is told, so one byte more is caught.
      const std::uint32_t max = in.u8();
      auto buffer = std::make_unique<char[]>(max);
      auto rec = std::make_unique<GetStringStruct>();
      rec->parameterNumber = in.param();
      rec->address = (flags & 2) ? nullptr : buffer.get();
      rec->maxToWrite = max;
      result = lib_.call(code, pointerInput(nullRecord ? nullptr : rec.get()), instance);
      break;
    }
    default: {
      // Reads are sequenced one by one so that a script plays the same under any compiler.
      const std::uint8_t kind = in.u8();
      const std::uint32_t low = kind < 0xC0 ? in.u8() % 26u : in.u32();
      const std::uint32_t high = in.u32();
      result = lib_.call(code, valueInput(low, high), instance);
      if (code == FF_GET_INFO && plausiblePointer(result)) {
        PluginInfoStruct info;
        std::memcpy(&info, result.PointerValue, sizeof info);
      }
      if (code == FF_GET_EXTENDED_INFO && plausiblePointer(result)) {
        PluginExtendedInfoStruct ext;
        std::memcpy(&ext, result.PointerValue, sizeof ext);
        if (ext.Description) (void)std::strlen(ext.Description);
        if (ext.About) (void)std::strlen(ext.About);
      }
      if ((code == FF_GET_PARAMETER_NAME || (code == FF_GET_PARAMETER_DISPLAY && live)) && plausiblePointer(result)) {
        (void)std::strlen(static_cast<const char*>(result.PointerValue));
      }
      break;
    }
  }
  if (needsInstance(code) && !live && result.UIntValue != FF_FAIL) {
    fail("code " + std::to_string(code) + " to a handle that is no live instance did not fail");
  }
  checkAfterCall(code);
}

void HostScript::instantiateOrResize(std::uint32_t code, void* instance, Bytes& in, std::uint8_t flags) {
  bindOutput(in.u8());
  const host::HostFramebuffer& fb = scene_.outputs[output_];
  auto vp = std::make_unique<FFGLViewportStruct>();
  vp->width = static_cast<std::uint32_t>(fb.width);
  vp->height = static_cast<std::uint32_t>(fb.height);
  if (flags & 2) {  // a record that does not match the framebuffer
    vp->x = in.size();
    vp->y = in.size();
    vp->width = in.size();
    vp->height = in.size();
  }
  const void* record = (flags & 1) ? nullptr : vp.get();
  if (code == FF_RESIZE) {
    const FFMixed r = lib_.call(code, pointerInput(record), instance);
    if (!isLive(instance) && r.UIntValue != FF_FAIL) fail("code 23 to a handle that is no live instance did not fail");
    checkAfterCall(code);
    return;
  }
  if (live_.size() >= kMaxInstances) return;
  const FFMixed r = lib_.call(code, pointerInput(record), nullptr);
  checkAfterCall(code);
  const auto bits = reinterpret_cast<std::uintptr_t>(r.PointerValue);
  if (bits == FF_FAIL) return;
  if (!r.PointerValue || r.UIntValue == FF_FAIL) {
    fail("code 18 gave a handle that is neither an instance nor the failure value");
    return;
  }
  if (!record) fail("code 18 without a viewport record made an instance");
  live_.push_back(r.PointerValue);
}

void HostScript::process(void* instance, Bytes& in, std::uint8_t flags) {
  if (frames_ >= kMaxFrames) return;
  ++frames_;
  bindOutput(in.u8());
  const host::HostFramebuffer& fb = scene_.outputs[output_];
  if (!(flags & 8)) fb.bindAndClear();

  // Every list entry and every record is its own allocation of exactly its size.
  const std::size_t n = in.u8() % 5;
  std::vector<std::unique_ptr<FFGLTextureStruct>> records;
  std::unique_ptr<FFGLTextureStruct*[]> list(n ? new FFGLTextureStruct*[n] : nullptr);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t kind = in.u8();
    if (kind % 8 == 0) {
      list[i] = nullptr;
      continue;
    }
    auto rec = std::make_unique<FFGLTextureStruct>();
    if (kind % 8 <= 4) {  // an honest record of a real texture
      const host::InputTexture& t = scene_.inputs[kind % scene_.inputs.size()];
      *rec = FFGLTextureStruct{static_cast<std::uint32_t>(t.width), static_cast<std::uint32_t>(t.height),
                               static_cast<std::uint32_t>(t.hardwareWidth),
                               static_cast<std::uint32_t>(t.hardwareHeight), t.name};
    } else {
      rec->Width = in.size();
      rec->Height = in.size();
      rec->HardwareWidth = in.size();
      rec->HardwareHeight = in.size();
      const std::uint8_t h = in.u8();
      if (h % 4 == 0) {
        rec->Handle = 0;
      } else if (h % 4 == 1) {
        rec->Handle = scene_.deletedTexture;
      } else if (h % 4 == 2) {
        rec->Handle = scene_.inputs[h % scene_.inputs.size()].name;
      } else {
        rec->Handle = 0x100000u + h;  // a name no one made
      }
    }
    list[i] = rec.get();
    records.push_back(std::move(rec));
  }
  auto frame = std::make_unique<ProcessOpenGLStruct>();
  // A count larger than the list is a host bug the plug-in may not survive; a count of 0
  // with a list, or a list of null entries, it must.
  frame->numInputTextures = (flags & 2) ? 0u : static_cast<std::uint32_t>(n);
  frame->inputTextures = (flags & 4) ? nullptr : list.get();
  if (frame->numInputTextures && !frame->inputTextures) frame->numInputTextures = 0;
  frame->HostFBO = fb.fbo;

  const FFMixed r = lib_.call(FF_PROCESS_OPENGL, pointerInput((flags & 1) ? nullptr : frame.get()), instance);
  const bool live = isLive(instance);
  if (!live && r.UIntValue != FF_FAIL) fail("code 17 to a handle that is no live instance did not fail");
  if (r.UIntValue != FF_SUCCESS && r.UIntValue != FF_FAIL) fail("code 17 returned " + std::to_string(r.UIntValue));
  checkAfterCall(FF_PROCESS_OPENGL);
  if (live && !failed_) checkPicture(instance, r.UIntValue == FF_SUCCESS);
}

}  // namespace testenv
