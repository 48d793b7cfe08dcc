#include "host/obs/filter_info.h"

#include "host/obs/effect_choice.h"
#include "host/obs/ffgl_filter.h"

namespace obsfx {

namespace {

// OBS's type data: the module's folder.
const std::string& folderOf(void* typeData) { return *static_cast<std::string*>(typeData); }
FfglFilter& filterOf(void* data) { return *static_cast<FfglFilter*>(data); }

const char* name(void*) { return "FFGL Effect"; }

void* create(obs_data_t* settings, obs_source_t* source) {
  auto* filter = new FfglFilter(source, folderOf(obs_source_get_type_data(source)));
  filter->update(settings);
  return filter;
}

void destroy(void* data) {
  filterOf(data).destroy();
  delete &filterOf(data);
}

void update(void* data, obs_data_t* settings) { filterOf(data).update(settings); }

void defaults(void* typeData, obs_data_t* settings) {
  obs_data_set_default_string(settings, kEffectKey, defaultEffectPath(folderOf(typeData)).c_str());
}

obs_properties_t* properties(void* data, void* typeData) {
  if (data) return filterOf(data).properties();
  obs_properties_t* props = obs_properties_create();
  addEffectList(props, defaultEffectPath(folderOf(typeData)), folderOf(typeData));
  return props;
}

void tick(void* data, float seconds) { filterOf(data).tick(seconds); }

void render(void* data, gs_effect_t*) { filterOf(data).render(); }

void freeTypeData(void* typeData) { delete static_cast<std::string*>(typeData); }

}  // namespace

obs_source_info ffglFilterInfo(const std::string& moduleFolder) {
  obs_source_info info = {};
  info.id = "tarnfx_ffgl_filter";
  info.type = OBS_SOURCE_TYPE_FILTER;
  info.output_flags = OBS_SOURCE_VIDEO;
  info.get_name = name;
  info.create = create;
  info.destroy = destroy;
  info.update = update;
  info.get_defaults2 = defaults;
  info.get_properties2 = properties;
  info.video_tick = tick;
  info.video_render = render;
  info.type_data = new std::string(moduleFolder);
  info.free_type_data = freeTypeData;
  return info;
}

}  // namespace obsfx
