#include "host/live/panel.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/tools/param_values.h"
#include "kit/ffgl.h"

namespace live {

namespace {

constexpr char kDefaultGroup[] = "Parameters";
constexpr char kPresetFile[] = "preset.json";
constexpr float kLabelWidth = 150.0f;  // room for the parameter names right of the controls
constexpr float kPlotHeight = 56.0f;
constexpr double kIdleGroupMs = 0.005;  // pass groups below this print as 0.00

bool isSwitch(const host::ParamInfo& p) { return p.type == ffgl::FF_TYPE_BOOLEAN || p.type == ffgl::FF_TYPE_EVENT; }

// The groups in the order their first parameter comes.
std::vector<std::string> groupsOf(const std::vector<host::ParamInfo>& params) {
  std::vector<std::string> groups;
  for (const host::ParamInfo& p : params) {
    const std::string g = p.group.empty() ? kDefaultGroup : p.group;
    if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
  }
  return groups;
}

float gpuSample(void* data, int index) {
  const auto* history = static_cast<const std::deque<float>*>(data);
  return (*history)[static_cast<std::size_t>(index)];
}

}  // namespace

Panel::Panel(int outW, int outH, int inW, int inH) : output_{outW, outH}, input_{inW, inH} {
  std::snprintf(presetPath_.data(), presetPath_.size(), "%s", kPresetFile);
}

void Panel::showSizes(int outW, int outH, int inW, int inH) {
  output_ = {outW, outH};
  input_ = {inW, inH};
}

bool Panel::controlRect(std::size_t index, std::array<float, 4>& rect) const {
  if (index >= drawn_.size() || !drawn_[index]) return false;
  rect = rects_[index];
  return true;
}

PanelActions Panel::draw(const PanelView& view, ParamModel& params, BeatClock& beat, float left, float height) {
  PanelActions actions;
  ImGui::SetNextWindowPos(ImVec2(left, 0.0f));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(kWidth), height));
  ImGui::Begin(view.pluginName.empty() ? "plug-in" : view.pluginName.c_str(), nullptr,
               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoSavedSettings);
  drawFigures(view);
  drawHostControls(view, beat, actions);
  drawParameters(params);
  ImGui::End();
  return actions;
}

void Panel::drawFigures(const PanelView& view) {
  ImGui::Text("%.1f fps   frame %ld   host time %.2f s", view.fps, view.frames, view.hostTime);
  if (view.gpuMs && !view.gpuMs->empty()) {
    const float last = view.gpuMs->back();
    const float top = *std::max_element(view.gpuMs->begin(), view.gpuMs->end());
    char overlay[64];
    std::snprintf(overlay, sizeof overlay, "GPU %.1f ms (max %.1f)", last, top);
    ImGui::PlotLines("##gpu", gpuSample, const_cast<std::deque<float>*>(view.gpuMs),
                     static_cast<int>(view.gpuMs->size()), 0, overlay, 0.0f, std::max(top, 1.0f) * 1.1f,
                     ImVec2(ImGui::GetContentRegionAvail().x, kPlotHeight));
  }
  if (view.passTimes && !view.passTimes->empty()) {
    // The plug-in's own pass groups: a bar for each group that took time, the idle ones named
    // on one line.
    double total = 0;
    for (const host::PassTime& t : *view.passTimes) total += t.ms;
    std::string idle;
    for (const host::PassTime& t : *view.passTimes) {
      if (t.ms < kIdleGroupMs) {
        idle += " " + t.group;
        continue;
      }
      char line[64];
      std::snprintf(line, sizeof line, "%s %.2f ms", t.group.c_str(), t.ms);
      ImGui::ProgressBar(total > 0 ? static_cast<float>(t.ms / total) : 0.0f, ImVec2(-1.0f, 0.0f), line);
    }
    if (!idle.empty()) ImGui::TextDisabled("idle:%s", idle.c_str());
  }
}

void Panel::drawHostControls(const PanelView& view, BeatClock& beat, PanelActions& actions) {
  if (!ImGui::CollapsingHeader("Host", ImGuiTreeNodeFlags_DefaultOpen)) return;
  ImGui::InputInt2("output", output_.data());
  ImGui::InputInt2("input", input_.data());
  if (ImGui::Button("Apply sizes")) {
    actions.applySizes = true;
    actions.outputWidth = output_[0];
    actions.outputHeight = output_[1];
    actions.inputWidth = input_[0];
    actions.inputHeight = input_[1];
  }
  float bpm = static_cast<float>(beat.bpm());
  ImGui::SetNextItemWidth(120.0f);
  if (ImGui::DragFloat("BPM", &bpm, 0.5f, 20.0f, 999.0f, "%.1f")) beat.setBpm(bpm);
  ImGui::SameLine();
  actions.tap = ImGui::Button("Tap");
  ImGui::SameLine();
  ImGui::ProgressBar(beat.barPhase(view.hostTime), ImVec2(-1.0f, 0.0f), "bar");
  ImGui::InputText("##preset", presetPath_.data(), presetPath_.size());
  ImGui::SameLine();
  actions.loadPreset = ImGui::Button("Load");
  ImGui::SameLine();
  actions.savePreset = ImGui::Button("Save");
  actions.presetPath = presetPath_.data();
  actions.resetDefaults = ImGui::Button("Reset to defaults");
  ImGui::SameLine();
  actions.screenshot = ImGui::Button("Screenshot");
  ImGui::SameLine();
  actions.toggleRecording = ImGui::Button(view.recording ? "Stop recording" : "Record");
  if (!view.status.empty()) ImGui::TextWrapped("%s", view.status.c_str());
}

void Panel::drawParameters(ParamModel& params) {
  const std::vector<host::ParamInfo>& all = params.params();
  rects_.resize(all.size());
  drawn_.assign(all.size(), false);
  ImGui::PushItemWidth(-kLabelWidth);
  for (const std::string& group : groupsOf(all)) {
    if (!ImGui::CollapsingHeader(group.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
    for (const host::ParamInfo& p : all) {
      if ((p.group.empty() ? kDefaultGroup : p.group) != group) continue;
      // The control itself, without its label on the right.
      const float width = ImGui::CalcItemWidth();
      drawParameter(p, params);
      const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
      rects_[p.index] = {lo.x, lo.y, std::min(hi.x, lo.x + width), hi.y};
      drawn_[p.index] = true;
    }
  }
  ImGui::PopItemWidth();
}

void Panel::drawParameter(const host::ParamInfo& p, ParamModel& params) {
  const std::string label = tool::shownName(p) + "##" + std::to_string(p.index);
  float value = params.value(p.index);
  if (p.type == ffgl::FF_TYPE_OPTION) {
    std::vector<const char*> labels;
    for (const std::string& o : p.options) labels.push_back(o.c_str());
    int chosen = 0;
    for (std::size_t i = 0; i < p.optionValues.size(); ++i) {
      if (p.optionValues[i] == value) chosen = static_cast<int>(i);
    }
    if (ImGui::Combo(label.c_str(), &chosen, labels.data(), static_cast<int>(labels.size()))) {
      params.set(p.index, static_cast<std::size_t>(chosen) < p.optionValues.size()
                              ? p.optionValues[static_cast<std::size_t>(chosen)]
                              : static_cast<float>(chosen));
    }
  } else if (isSwitch(p)) {
    bool on = value > 0.5f;
    if (ImGui::Checkbox(label.c_str(), &on)) params.set(p.index, on ? 1.0f : 0.0f);
  } else if (!tool::takesNumber(p)) {
    ImGui::TextDisabled("%s: text", tool::shownName(p).c_str());
  } else {
    // Without a range from the plug-in, the 0..1 of FFGL's standard parameters.
    const bool ranged = p.min < p.max;
    const bool whole = p.type == ffgl::FF_TYPE_INTEGER;
    if (ImGui::SliderFloat(label.c_str(), &value, ranged ? p.min : 0.0f, ranged ? p.max : 1.0f, whole ? "%.0f" : "%.3f")) {
      params.set(p.index, whole ? std::round(value) : value);
    }
  }
  if (ImGui::IsItemHovered() && tool::shownName(p) != p.name) ImGui::SetTooltip("%s", p.name.c_str());
}

}  // namespace live
