#pragma once
// The tools' command lines, read with CLI11 and reported as the tools always have:
// "unknown option X", "X needs a value", "bad value "V" for X".
#include <functional>
#include <memory>
#include <string>

namespace CLI {
class App;
}

namespace tool {

class CommandLine {
 public:
  CommandLine(const std::string& program, const std::string& description);
  ~CommandLine();

  // An option that takes one value at each use, read by `read` in command-line order (a later
  // use of the same option overrides an earlier one unless `read` collects them). `read`
  // returns false for a value it cannot take.
  // `help`, `group` and `valueName` (FILE, WxH, ...) are shown by help().
  void option(const std::string& names, std::function<bool(const std::string&)> read, const std::string& help = "",
              const std::string& group = "", const std::string& valueName = "VALUE");
  void flag(const std::string& names, bool& target, const std::string& help = "", const std::string& group = "");

  // False with *error set for an unknown option or a missing or bad value.
  bool parse(int argc, const char* const* argv, std::string* error);
  // The options and their help, grouped, as CLI11 lays them out.
  std::string help() const;

 private:
  std::unique_ptr<CLI::App> app_;
};

// Value readers shared by the tools; each false for anything but a whole, finite value.
bool parseDouble(const std::string& text, double& out);
bool parseInt(const std::string& text, int& out);
// "WxH" with both sides from 1 to 16384 (validSize).
bool parseSize(const std::string& text, int& w, int& h);
// "WxH+X+Y": a size as parseSize takes it and a corner at X, Y (0 or more).
bool parseRegion(const std::string& text, int& w, int& h, int& x, int& y);
bool validSize(int w, int h);

}  // namespace tool
