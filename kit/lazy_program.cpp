#include "kit/lazy_program.h"

namespace kit {

bool LazyProgram::ready() {
  if (state_ == State::Unmade) state_ = program_.compile(vertex_, fragment_) ? State::Valid : State::Failed;
  return state_ == State::Valid;
}

void LazyProgram::abandon() {
  program_.release();
  state_ = State::Failed;
}

void LazyProgram::release() {
  program_.release();
  state_ = State::Unmade;
}

}  // namespace kit
