#include "host/live/script.h"

#include <cctype>
#include <map>
#include <sstream>

#include "host/tools/command_line.h"
#include "host/tools/file_text.h"
#include "host/tools/param_values.h"

namespace live {

namespace {

std::string trimmed(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// A quoted argument loses its quotes, so that names with spaces can be written either way.
std::string unquoted(const std::string& s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
    return s.substr(1, s.size() - 2);
  }
  return s;
}

const std::map<std::string, Step::Kind>& keywords() {
  static const std::map<std::string, Step::Kind> table = {
      {"set", Step::Kind::Set},           {"wait", Step::Kind::Wait},
      {"load", Step::Kind::Load},         {"save", Step::Kind::Save},
      {"screenshot", Step::Kind::Screenshot}, {"window-shot", Step::Kind::WindowShot},
      {"size", Step::Kind::Size},         {"input-size", Step::Kind::InputSize},
      {"record", Step::Kind::Record},     {"stop", Step::Kind::Stop},
      {"tap", Step::Kind::Tap},           {"click", Step::Kind::Click},
      {"quit", Step::Kind::Quit}};
  return table;
}

// Reads the argument of a step into `step`; the message says what was expected.
bool readArgument(const std::string& word, const std::string& argument, Step& step, std::string& why) {
  switch (step.kind) {
    case Step::Kind::Stop:
    case Step::Kind::Tap:
    case Step::Kind::Quit:
      why = word + " takes nothing";
      return argument.empty();
    case Step::Kind::Wait:
      why = "wait takes a number of frames, 0 or more";
      return tool::parseInt(argument, step.count) && step.count >= 0;
    case Step::Kind::Size:
    case Step::Kind::InputSize:
      why = word + " takes WxH";
      return tool::parseSize(argument, step.count, step.height);
    case Step::Kind::Set: {
      tool::Assignment a;
      why = "set takes NAME=VALUE";
      step.text = argument;
      return tool::splitAssignment(argument, a);
    }
    case Step::Kind::Click: {
      // The name may hold spaces: the share is the last word.
      const std::size_t space = argument.find_last_of(" \t");
      double share = -1;
      why = "click takes a parameter name and a share of its control's width from 0 to 1";
      if (space == std::string::npos || !tool::parseDouble(argument.substr(space + 1), share)) return false;
      step.text = unquoted(trimmed(argument.substr(0, space)));
      step.share = static_cast<float>(share);
      return !step.text.empty() && share >= 0 && share <= 1;
    }
    default:
      why = word + " takes a file name";
      step.text = unquoted(argument);
      return !step.text.empty();
  }
}

}  // namespace

bool parseScript(const std::string& text, std::vector<Step>& out, std::string* error) {
  std::vector<Step> steps;
  std::istringstream in(text);
  std::string raw;
  for (int line = 1; std::getline(in, raw); ++line) {
    const std::size_t hash = raw.find('#');
    const std::string content = trimmed(hash == std::string::npos ? raw : raw.substr(0, hash));
    if (content.empty()) continue;
    std::size_t split = 0;
    while (split < content.size() && !std::isspace(static_cast<unsigned char>(content[split]))) ++split;
    const std::string word = content.substr(0, split);
    const auto kind = keywords().find(word);
    if (kind == keywords().end()) {
      if (error) *error = "line " + std::to_string(line) + ": unknown step \"" + word + "\"";
      return false;
    }
    Step step;
    step.kind = kind->second;
    step.line = line;
    std::string why;
    if (!readArgument(word, trimmed(content.substr(split)), step, why)) {
      if (error) *error = "line " + std::to_string(line) + ": " + why;
      return false;
    }
    steps.push_back(step);
  }
  out = std::move(steps);
  return true;
}

bool readScript(const std::string& path, std::vector<Step>& out, std::string* error) {
  std::string text;
  if (!tool::readFile(path, text)) {
    if (error) *error = "cannot read the script " + path;
    return false;
  }
  std::string why;
  if (!parseScript(text, out, &why)) {
    if (error) *error = "script " + path + ", " + why;
    return false;
  }
  return true;
}

std::vector<Step> ScriptRunner::due(long framesDrawn) {
  std::vector<Step> steps;
  while (next_ < steps_.size() && framesDrawn >= resumeAt_) {
    const Step& step = steps_[next_++];
    if (step.kind == Step::Kind::Wait) {
      resumeAt_ = framesDrawn + step.count;
      continue;
    }
    steps.push_back(step);
  }
  return steps;
}

}  // namespace live
