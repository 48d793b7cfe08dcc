#include "host/plugin_library.h"

#include <cstring>

#ifdef _WIN32
#else
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#endif

namespace host {

namespace {

void ignoreLog(const char*) {}

float bitsToFloat(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

#ifndef _WIN32
std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, bool fresh, std::string* error) {
  namespace fs = std::filesystem;
  std::string loadPath = path;
  std::string copy;
  if (fresh) {
    // dlopen returns the already-loaded library for a path it knows: a private copy under
    // a new name gives a library with its own process-wide state.
    static std::atomic<int> counter{0};
    std::error_code ec;
    const fs::path dir = fs::temp_directory_path(ec) / ("tarnfx-plugins-" + std::to_string(::getpid()));
    fs::create_directories(dir, ec);
    copy = (dir / (std::to_string(counter++) + "-" + fs::path(path).filename().string())).string();
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      if (error) *error = "cannot copy " + path + ": " + ec.message();
      return nullptr;
    }
    loadPath = copy;
  }
  void* handle = dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (error) *error = std::string("cannot load ") + path + ": " + dlerror();
    if (!copy.empty()) std::filesystem::remove(copy);
    return nullptr;
  }
  std::unique_ptr<PluginLibrary> lib(new PluginLibrary());
  lib->handle_ = handle;
  lib->copyPath_ = copy;
  lib->plugMain_ = reinterpret_cast<PlugMainFn>(dlsym(handle, "plugMain"));
  lib->setLogCallback_ = reinterpret_cast<SetLogCallbackFn>(dlsym(handle, "SetLogCallback"));
  if (!lib->plugMain_) {
    if (error) *error = path + " exports no plugMain: not an FFGL plug-in";
    return nullptr;
  }
  return lib;
}

PluginLibrary::~PluginLibrary() {
  deinitialise();
  if (handle_) dlclose(handle_);
  if (!copyPath_.empty()) {
    std::error_code ec;
    std::filesystem::remove(copyPath_, ec);
  }
}
#endif

ffgl::FFMixed PluginLibrary::call(std::uint32_t code, ffgl::FFMixed input, void* instance) const {
  return plugMain_(code, input, instance);
}

ffgl::FFMixed PluginLibrary::call(std::uint32_t code, std::uint32_t value, void* instance) const {
  ffgl::FFMixed in;
  in.PointerValue = nullptr;
  in.UIntValue = value;
  return plugMain_(code, in, instance);
}

ffgl::FFMixed PluginLibrary::callPtr(std::uint32_t code, const void* pointer, void* instance) const {
  ffgl::FFMixed in;
  in.PointerValue = const_cast<void*>(pointer);
  return plugMain_(code, in, instance);
}

bool PluginLibrary::initialise(std::string* error) {
  if (setLogCallback_) setLogCallback_(&ignoreLog);
  auto* info = static_cast<const ffgl::PluginInfoStruct*>(call(ffgl::FF_GET_INFO, 0u).PointerValue);
  if (!info || info->APIMajorVersion != 2) {
    if (error) *error = "the plug-in does not speak FFGL 2";
    return false;
  }
  if (callU(ffgl::FF_INITIALISE_V2, 0u) != ffgl::FF_SUCCESS) {
    if (error) *error = "the plug-in failed to initialise";
    return false;
  }
  initialised_ = true;
  call(ffgl::FF_GET_EXTENDED_INFO, 0u);
  for (std::uint32_t cap : {ffgl::FF_CAP_SET_TIME, ffgl::FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION,
                            ffgl::FF_CAP_MINIMUM_INPUT_FRAMES, ffgl::FF_CAP_MAXIMUM_INPUT_FRAMES}) {
    call(ffgl::FF_GET_PLUGIN_CAPS, cap);
  }
  return true;
}

void PluginLibrary::deinitialise() {
  if (initialised_) call(ffgl::FF_DEINITIALISE, 0u);
  initialised_ = false;
}

std::string PluginLibrary::paramString(std::uint32_t code, std::uint32_t index) const {
  // The plug-in copies at most the size given and adds no terminator.
  char buffer[256] = {};
  ffgl::GetStringStruct rec{index, buffer, sizeof buffer - 1};
  return callPtr(code, &rec).UIntValue == ffgl::FF_SUCCESS ? std::string(buffer) : std::string();
}

std::vector<ParamInfo> PluginLibrary::queryParameters() const {
  std::vector<ParamInfo> params;
  const std::uint32_t count = callU(ffgl::FF_GET_NUM_PARAMETERS, 0u);
  if (count == ffgl::FF_FAIL) return params;
  for (std::uint32_t i = 0; i < count; ++i) {
    ParamInfo p;
    p.index = i;
    if (auto* name = static_cast<const char*>(call(ffgl::FF_GET_PARAMETER_NAME, i).PointerValue)) p.name = name;
    p.type = callU(ffgl::FF_GET_PARAMETER_TYPE, i);
    if (p.type == ffgl::FF_TYPE_TEXT || p.type == ffgl::FF_TYPE_FILE) {
      const ffgl::FFMixed text = call(ffgl::FF_GET_PARAMETER_DEFAULT, i);
      if (text.PointerValue && text.UIntValue != ffgl::FF_FAIL) {
        p.defaultText = static_cast<const char*>(text.PointerValue);
      }
    } else {
      p.defaultValue = bitsToFloat(callU(ffgl::FF_GET_PARAMETER_DEFAULT, i));
    }
    ffgl::GetRangeStruct range{i, 0.0f, 0.0f};
    callPtr(ffgl::FF_GET_RANGE, &range);
    p.min = range.min;
    p.max = range.max;
    p.group = paramString(ffgl::FF_GET_PARAMETER_GROUP, i);
    p.displayName = paramString(ffgl::FF_GET_PARAMETER_DISPLAY_NAME, i);
    if (p.type == ffgl::FF_TYPE_OPTION) {
      const std::uint32_t n = callU(ffgl::FF_GET_NUM_PARAMETER_ELEMENTS, i);
      for (std::uint32_t e = 0; e < n && n != ffgl::FF_FAIL; ++e) {
        ffgl::GetParameterElementStruct el{i, e};
        auto* label = static_cast<const char*>(callPtr(ffgl::FF_GET_PARAMETER_ELEMENT_NAME, &el).PointerValue);
        p.options.push_back(label ? label : "");
        p.optionValues.push_back(bitsToFloat(callPtr(ffgl::FF_GET_PARAMETER_ELEMENT_VALUE, &el).UIntValue));
      }
    }
    params.push_back(std::move(p));
  }
  return params;
}

int PluginLibrary::findParam(const std::vector<ParamInfo>& params, const std::string& name) {
  for (const ParamInfo& p : params) {
    if (p.name == name || p.displayName == name) return static_cast<int>(p.index);
  }
  return -1;
}

}  // namespace host
