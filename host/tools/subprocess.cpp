#include "host/tools/subprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tool {

namespace {

// Exit status the child uses when exec itself failed (the shell's convention).
constexpr int kExecFailed = 127;

}  // namespace

bool Subprocess::start(const std::vector<std::string>& argv, Direction direction, Subprocess& out,
                       std::string* error) {
  if (argv.empty()) {
    if (error) *error = "no program to start";
    return false;
  }
  // A child that dies while we write must give us EPIPE, not kill us.
  signal(SIGPIPE, SIG_IGN);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    if (error) *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  const bool childWrites = direction == Direction::ReadFromChild;
  const int childEnd = childWrites ? fds[1] : fds[0];
  const int ourEnd = childWrites ? fds[0] : fds[1];

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) {
    if (error) *error = std::string("fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    const int target = childWrites ? STDOUT_FILENO : STDIN_FILENO;
    if (dup2(childEnd, target) < 0) _exit(kExecFailed);
    // The child must not read our terminal (ffmpeg reads keys from stdin otherwise).
    if (childWrites) {
      const int devnull = open("/dev/null", O_RDONLY);
      if (devnull >= 0) dup2(devnull, STDIN_FILENO);
    }
    execvp(args[0], args.data());
    const std::string message = std::string("cannot run ") + argv[0] + ": " + std::strerror(errno) + "\n";
    ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
    (void)ignored;
    _exit(kExecFailed);
  }
  close(childEnd);
  Subprocess process;
  process.pid_ = pid;
  process.fd_ = ourEnd;
  process.program_ = argv[0];
  out = std::move(process);
  return true;
}

Subprocess::Subprocess(Subprocess&& other) noexcept { *this = std::move(other); }

Subprocess& Subprocess::operator=(Subprocess&& other) noexcept {
  if (this != &other) {
    abandon();
    pid_ = other.pid_.exchange(-1);
    fd_ = std::exchange(other.fd_, -1);
    program_ = std::move(other.program_);
  }
  return *this;
}

Subprocess::~Subprocess() {
  if (running()) finish(nullptr);
}

std::size_t Subprocess::readFully(void* data, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(data);
  std::size_t done = 0;
  while (fd_ >= 0 && done < size) {
    const ssize_t n = read(fd_, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool Subprocess::writeFully(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (fd_ >= 0 && done < size) {
    const ssize_t n = write(fd_, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return done == size;
}

bool Subprocess::finish(std::string* what) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  // Forgotten before the wait, so that interrupt() never signals a process already reaped.
  const pid_t pid = pid_.exchange(-1);
  if (pid <= 0) return true;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  if (what) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == kExecFailed) {
      *what = program_ + " could not be started (is it installed?)";
    } else if (WIFEXITED(status)) {
      *what = program_ + " exited with status " + std::to_string(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
      *what = program_ + " was stopped by signal " + std::to_string(WTERMSIG(status));
    } else {
      *what = program_ + " ended abnormally";
    }
  }
  return false;
}

void Subprocess::interrupt() const {
  const pid_t pid = pid_.load();
  if (pid > 0) kill(pid, SIGKILL);
}

void Subprocess::abandon() {
  // Killed before its pipe closes, so the child has no chance to complain about the pipe.
  const pid_t pid = pid_.exchange(-1);
  if (pid > 0) kill(pid, SIGKILL);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace tool
