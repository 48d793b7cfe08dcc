#include "host/tools/command_line.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tool {

namespace {

constexpr int kLargestSide = 16384;

// Thrown from an option's callback, so that parsing stops at the first bad value.
struct BadValue {
  std::string message;
};

// The option's name as users write it most often: its first long name.
std::string longName(const std::string& names) {
  std::string first;
  std::size_t start = 0;
  while (start <= names.size()) {
    const std::size_t comma = names.find(',', start);
    const std::string name = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (first.empty()) first = name;
    if (name.rfind("--", 0) == 0) return name;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return first;
}

}  // namespace

CommandLine::CommandLine(const std::string& program, const std::string& description)
    : app_(std::make_unique<CLI::App>(description, program)) {
  app_->set_help_flag();  // each tool has its own help flag
  app_->allow_extras();   // reported as unknown options after parsing
}

CommandLine::~CommandLine() = default;

void CommandLine::option(const std::string& names, std::function<bool(const std::string&)> read,
                         const std::string& help, const std::string& group, const std::string& valueName) {
  const std::string name = longName(names);
  app_->add_option_function<std::string>(
          names,
          [name, read](const std::string& value) {
            if (value.empty()) throw BadValue{name + " needs a value"};
            if (!read(value)) throw BadValue{"bad value \"" + value + "\" for " + name};
          },
          help)
      ->trigger_on_parse()
      ->type_name(valueName)
      ->group(group.empty() ? "Options" : group);
}

void CommandLine::flag(const std::string& names, bool& target, const std::string& help, const std::string& group) {
  app_->add_flag(names, target, help)->group(group.empty() ? "Options" : group);
}

bool CommandLine::parse(int argc, const char* const* argv, std::string* error) {
  try {
    app_->parse(argc, argv);
  } catch (const BadValue& bad) {
    if (error) *error = bad.message;
    return false;
  } catch (const CLI::ArgumentMismatch& e) {
    // "--frames: 1 required TEXT missing": the option is named before the colon.
    const std::string what = e.what();
    if (error) *error = what.substr(0, what.find(':')) + " needs a value";
    return false;
  } catch (const CLI::ParseError& e) {
    if (error) *error = e.what();
    return false;
  }
  const std::vector<std::string> extra = app_->remaining();
  if (!extra.empty()) {
    if (error) *error = "unknown option " + extra.front();
    return false;
  }
  return true;
}

std::string CommandLine::help() const { return app_->help(); }

bool parseDouble(const std::string& text, double& out) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool parseInt(const std::string& text, int& out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || errno != 0 || *end != '\0' || v < -1000000000L || v > 1000000000L) return false;
  out = static_cast<int>(v);
  return true;
}

bool parseSize(const std::string& text, int& w, int& h) {
  const std::size_t x = text.find_first_of("xX");
  int width = 0, height = 0;
  if (x == std::string::npos || !parseInt(text.substr(0, x), width) || !parseInt(text.substr(x + 1), height)) {
    return false;
  }
  if (!validSize(width, height)) return false;
  w = width;
  h = height;
  return true;
}

bool parseRegion(const std::string& text, int& w, int& h, int& x, int& y) {
  const std::size_t plus = text.find('+');
  const std::size_t second = plus == std::string::npos ? plus : text.find('+', plus + 1);
  int width = 0, height = 0, left = 0, top = 0;
  if (second == std::string::npos || !parseSize(text.substr(0, plus), width, height) ||
      !parseInt(text.substr(plus + 1, second - plus - 1), left) || !parseInt(text.substr(second + 1), top) ||
      left < 0 || top < 0) {
    return false;
  }
  w = width, h = height, x = left, y = top;
  return true;
}

bool validSize(int w, int h) { return w > 0 && h > 0 && w <= kLargestSide && h <= kLargestSide; }

}  // namespace tool
