#include "host/obs/ffgl_filter.h"

#include <utility>

#include "host/obs/effect_choice.h"
#include "host/obs/effect_properties.h"
#include "host/obs/obs_gl.h"

namespace obsfx {

namespace {

constexpr const char* kStatusKey = "status";

bool eventPressed(obs_properties_t*, obs_property_t* property, void* filter) {
  static_cast<FfglFilter*>(filter)->press(obs_property_name(property));
  return false;
}

}  // namespace

FfglFilter::FfglFilter(obs_source_t* source, std::string moduleFolder)
    : source_(source), moduleFolder_(std::move(moduleFolder)) {}

void FfglFilter::update(obs_data_t* settings) {
  const std::string path = obs_data_get_string(settings, kEffectKey);
  std::vector<host::ParamInfo> params;
  bool chosen = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    chosen = path != path_;
    params = params_;
  }
  if (chosen) {
    params = openEffect(path);
    setParamDefaults(settings, params);
  }
  mailbox_.post(paramValues(settings, params));
}

std::vector<host::ParamInfo> FfglFilter::openEffect(const std::string& path) {
  std::string why;
  obs_enter_graphics();
  effect_.close(targets_.output());
  mailbox_.reset();
  failed_ = false;
  errorLogged_ = false;
  if (!contextRunsFfgl(&why)) {
    why = "The filter is off: " + why + ".";
  } else if (path.empty()) {
    why = "No FFGL effect is chosen.";
  } else if (!effect_.open(path, &why)) {
    why = "The effect could not be loaded: " + why;
  }
  std::vector<host::ParamInfo> params = effect_.params();
  obs_leave_graphics();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = path;
    params_ = params;
  }
  setStatus(why);
  return params;
}

obs_properties_t* FfglFilter::properties() {
  std::string path, status;
  std::vector<host::ParamInfo> params;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    path = path_;
    status = status_;
    params = params_;
  }
  obs_properties_t* props = obs_properties_create();
  addEffectList(props, path, moduleFolder_);
  if (!status.empty()) {
    obs_property_t* p = obs_properties_add_text(props, kStatusKey, status.c_str(), OBS_TEXT_INFO);
    obs_property_text_set_info_type(p, OBS_TEXT_INFO_ERROR);
  }
  addParamProperties(props, params, eventPressed, this);
  return props;
}

void FfglFilter::press(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (const host::ParamInfo* p = paramOfKey(params_, key)) mailbox_.press(p->index);
}

void FfglFilter::tick(float seconds) { clock_.tick(seconds); }

void FfglFilter::render() {
  obs_source_t* target = obs_filter_get_target(source_);
  const std::uint32_t width = target ? obs_source_get_base_width(target) : 0;
  const std::uint32_t height = target ? obs_source_get_base_height(target) : 0;
  if (!effect_.isOpen() || failed_ || width == 0 || height == 0) {
    obs_source_skip_video_filter(source_);
    return;
  }
  const FilterClock::Frame frame = clock_.draw();
  // A later draw in the same video frame shows the frame already drawn.
  if ((frame.isNew || !targets_.hasSize(width, height)) && !drawEffect(width, height, frame.time)) {
    obs_source_skip_video_filter(source_);
    return;
  }
  targets_.drawOutput();
}

bool FfglFilter::drawEffect(std::uint32_t width, std::uint32_t height, double time) {
  const bool fresh = !effect_.hasInstance();
  std::string why;
  if (!targets_.resize(width, height)) {
    return fail("OBS could not make the filter's textures of " + std::to_string(width) + "x" +
                std::to_string(height));
  }
  if (!targets_.captureInput(source_)) return false;
  if (!effect_.prepare(targets_.output(), &why)) return fail(why);
  const std::vector<ParamValue> values = fresh ? mailbox_.takeAll() : mailbox_.take();
  if (!effect_.draw(targets_.input(), targets_.output(), values, time, &why)) return fail(why);
  const GLenum left = effect_.takeErrorLeft();
  if (left != GL_NO_ERROR && !errorLogged_) {
    blog(LOG_WARNING, "[tarnfx-obs] %s left GL error 0x%04x behind; the filter clears it before OBS draws on",
         effect_.name().c_str(), left);
    errorLogged_ = true;
  }
  return true;
}

bool FfglFilter::fail(const std::string& why) {
  failed_ = true;
  setStatus("The effect stopped: " + why + ". The filter shows its source unchanged.");
  obs_source_update_properties(source_);
  return false;
}

void FfglFilter::setStatus(const std::string& status) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
  }
  if (!status.empty()) blog(LOG_WARNING, "[tarnfx-obs] '%s': %s", obs_source_get_name(source_), status.c_str());
}

void FfglFilter::destroy() {
  obs_enter_graphics();
  effect_.close(targets_.output());
  targets_.release();
  obs_leave_graphics();
}

}  // namespace obsfx
