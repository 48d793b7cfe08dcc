#include "host/obs/effect_libraries.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "kit/ffgl.h"

namespace obsfx {

namespace {

std::mutex mutex;
std::map<std::filesystem::path, std::weak_ptr<const LoadedEffect>> loaded;

std::shared_ptr<const LoadedEffect> load(const std::string& path, std::string* error) {
  auto effect = std::make_shared<LoadedEffect>();
  effect->library = host::PluginLibrary::load(path, false, error);
  if (!effect->library || !effect->library->initialise(error)) return nullptr;
  const auto* info =
      static_cast<const ffgl::PluginInfoStruct*>(effect->library->call(ffgl::FF_GET_INFO, 0u).PointerValue);
  if (info->PluginType == ffgl::FF_MIXER) {
    *error = path + " is an FFGL mixer: the filter runs effects and sources";
    return nullptr;
  }
  effect->name.assign(info->PluginName, strnlen(info->PluginName, sizeof info->PluginName));
  effect->params = effect->library->queryParameters();
  return effect;
}

}  // namespace

std::shared_ptr<const LoadedEffect> loadEffect(const std::string& path, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *error = "no such file: " + path;
    return nullptr;
  }
  const std::filesystem::path key = std::filesystem::canonical(path, ec);
  std::lock_guard<std::mutex> lock(mutex);
  if (std::shared_ptr<const LoadedEffect> effect = loaded[key].lock()) return effect;
  std::shared_ptr<const LoadedEffect> effect = load(path, error);
  if (effect) {
    loaded[key] = effect;
  } else {
    loaded.erase(key);
  }
  return effect;
}

}  // namespace obsfx
