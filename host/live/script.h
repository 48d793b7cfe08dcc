#pragma once
// Scripts for unattended runs of the live host: one step per line, '#' starts a comment.
//   set NAME=VALUE     a parameter, as --set takes it (sent with the next frame)
//   wait N             let N frames be drawn before the next step
//   load FILE          a preset;   save FILE   the values as a preset
//   screenshot FILE    the output as it was last drawn (PNG)
//   window-shot FILE   the whole window with the panel (PNG)
//   size WxH           the output size;   input-size WxH   the input texture's size
//   record FILE        start recording the output (mp4);   stop   end the recording
//   tap                a tap on the tempo
//   click NAME SHARE   a mouse click on the panel's control of a parameter, SHARE (0..1) of
//                      its width from the left
//   quit               close the window
// Steps run between frames: those before the first `wait` before the first frame.
#include <string>
#include <vector>

namespace live {

struct Step {
  enum class Kind { Set, Wait, Load, Save, Screenshot, WindowShot, Size, InputSize, Record, Stop, Tap, Click, Quit };
  Kind kind = Kind::Quit;
  std::string text;  // the argument: a file, an assignment, a parameter name
  int count = 0;     // wait: frames; size: width
  int height = 0;    // size: height
  float share = 0;   // click: place across the control
  int line = 0;
};

// False with *error set ("line 3: ...") for an unknown step or a malformed argument.
bool parseScript(const std::string& text, std::vector<Step>& out, std::string* error);
bool readScript(const std::string& path, std::vector<Step>& out, std::string* error);

// Hands out the steps as frames get drawn.
class ScriptRunner {
 public:
  ScriptRunner() = default;
  explicit ScriptRunner(std::vector<Step> steps) : steps_(std::move(steps)) {}

  // The steps due once `framesDrawn` frames have been drawn: from where the last call stopped
  // up to the next wait, or none while a wait lasts.
  std::vector<Step> due(long framesDrawn);
  bool finished() const { return next_ >= steps_.size(); }

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  long resumeAt_ = 0;
};

}  // namespace live
