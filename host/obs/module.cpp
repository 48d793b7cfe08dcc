// tarnfx-obs: OBS Studio's entry points for the module that runs FFGL effects as a filter.
#include <obs-module.h>

#include <filesystem>

#include "host/obs/filter_info.h"

OBS_DECLARE_MODULE()

MODULE_EXPORT const char* obs_module_description(void) {
  return "FFGL Effect: runs FFGL 2.x video effects, Tarn Nodeweave first, as a filter in OBS's own OpenGL context";
}

bool obs_module_load(void) {
  const std::filesystem::path binary = std::filesystem::absolute(obs_get_module_binary_path(obs_current_module()));
  obs_source_info info = obsfx::ffglFilterInfo(binary.parent_path().string());
  obs_register_source(&info);
  return true;
}
