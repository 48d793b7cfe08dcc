#pragma once
// A child process joined to us by one pipe (its standard output or its standard input),
// started from an argument vector: no shell ever sees a file name.
#include <atomic>
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tool {

class Subprocess {
 public:
  enum class Direction { ReadFromChild, WriteToChild };

  // Starts argv[0] (looked up in PATH). The child's other streams are ours, so its error
  // messages reach the user's terminal.
  static bool start(const std::vector<std::string>& argv, Direction direction, Subprocess& out,
                    std::string* error);

  Subprocess() = default;
  Subprocess(Subprocess&& other) noexcept;
  Subprocess& operator=(Subprocess&& other) noexcept;
  Subprocess(const Subprocess&) = delete;
  Subprocess& operator=(const Subprocess&) = delete;
  ~Subprocess();  // closes the pipe and waits, ignoring the status

  // Reads exactly `size` bytes unless the child closes its end first; returns the count read.
  std::size_t readFully(void* data, std::size_t size);
  // Writes all bytes; false when the child stopped reading.
  bool writeFully(const void* data, std::size_t size);
  // Closes our end, waits for the child and returns true when it exited with status 0.
  // `what` receives a description of any other ending.
  bool finish(std::string* what);
  // Stops the child at once and closes our end: for input no longer wanted, or an output
  // given up after an error.
  void abandon();

  // Stops the child at once and leaves the rest to finish() or abandon(): safe while another
  // thread waits in readFully(), which then sees the end of the output.
  void interrupt() const;

  bool running() const { return pid_ > 0; }

 private:
  std::atomic<pid_t> pid_{-1};
  int fd_ = -1;
  std::string program_;
};

}  // namespace tool
