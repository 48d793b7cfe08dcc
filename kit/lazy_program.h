#pragma once
// A program of an optional feature, built on the first frame that needs it: unmade until
// then, afterwards valid or failed. A failed build is not tried again until release(), so a
// broken feature costs one attempt, not one per frame, and the frame goes on without it.
//   kit::LazyProgram reveal_{glsl::pass_quad_vertex, glsl::fields_reveal};
//   if (reveal_.ready()) { reveal_.program().use(); ... }   // and reveal_.release() in Clean
#include <string>
#include <utility>

#include "kit/program.h"

namespace kit {

class LazyProgram {
 public:
  enum class State { Unmade, Valid, Failed };

  LazyProgram(std::string vertex, std::string fragment) : vertex_(std::move(vertex)), fragment_(std::move(fragment)) {}

  // Builds the program when it is unmade; true when it is valid.
  bool ready();
  // Drops the program and leaves it failed: for features whose programs stand or fall together.
  void abandon();
  // Drops the program; the next ready() builds it again.
  void release();

  State state() const { return state_; }
  Program& program() { return program_; }

 private:
  std::string vertex_;
  std::string fragment_;
  Program program_;
  State state_ = State::Unmade;
};

}  // namespace kit
