// A private X server (Xvfb) for end-to-end tests, and running X tools (xdotool) against it
// with a time limit. Header-only.
//
//   korvane::uitest::Xvfb x;
//   if (!x.Start(1024, 768)) GTEST_SKIP() << x.LastError();
//   auto result = korvane::uitest::RunTool({"xdotool", "mousemove", "100", "200", "click", "1"},
//                                          x.Display());
//
// Xvfb picks a free display number itself (-displayfd), so tests running side by side never
// collide; the server is killed when the object goes out of scope.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace korvane::uitest {

// The path of a program on PATH, empty if there is none.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

struct ToolResult {
  bool finished = false;  // within the time limit
  int exitCode = -1;      // when it finished normally
  std::string output;     // stdout and stderr together
};

// Runs a program with DISPLAY set and waits at most `timeout` for it.
inline ToolResult RunTool(const std::vector<std::string>& argv, const std::string& display,
                          std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
  ToolResult result;
  if (argv.empty()) return result;
  std::string program = argv[0].find('/') == std::string::npos ? FindProgram(argv[0]) : argv[0];
  if (program.empty()) {
    result.output = argv[0] + ": not found";
    return result;
  }
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) environment.push_back(*e);
  }
  environment.push_back("DISPLAY=" + display);
  std::vector<std::string> args = argv;
  std::vector<char*> cargs, cenv;
  for (std::string& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  for (std::string& e : environment) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    ::execve(program.c_str(), cargs.data(), cenv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  if (pid < 0) {
    ::close(pipeFds[0]);
    return result;
  }
  auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) break;
    pollfd p{pipeFds[0], POLLIN, 0};
    int ready = ::poll(&p, 1, (int)left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;  // the program closed its output: it ends
    result.output.append(buffer, (size_t)n);
  }
  ::close(pipeFds[0]);
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      result.finished = true;
      result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return result;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class Xvfb {
 public:
  Xvfb() = default;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb() { Stop(); }

  bool Start(int width, int height,
             std::chrono::milliseconds timeout = std::chrono::milliseconds(15000)) {
    std::string server = FindProgram("Xvfb");
    if (server.empty()) return Fail("Xvfb is not installed");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return Fail("pipe failed");
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_t pid = ::fork();
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::setpgid(0, 0);
      int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
      // Xvfb writes its display number to descriptor 3, which must survive the exec.
      if (fds[1] == 3)
        ::fcntl(3, F_SETFD, 0);
      else
        ::dup2(fds[1], 3);
      ::execl(server.c_str(), "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(),
              "-nolisten", "tcp", "-noreset", (char*)nullptr);
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
      ::close(fds[0]);
      return Fail("fork failed");
    }
    pid_ = pid;
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (number.find('\n') == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      pollfd p{fds[0], POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, (int)left) <= 0) break;
      char c[32];
      ssize_t n = ::read(fds[0], c, sizeof c);
      if (n <= 0) break;
      number.append(c, (size_t)n);
    }
    ::close(fds[0]);
    size_t end = number.find('\n');
    if (end == std::string::npos || end == 0) {
      Stop();
      return Fail("Xvfb did not start");
    }
    display_ = ":" + number.substr(0, end);
    return true;
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }

  // Ends the server at once, as a crash or a lost connection would.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }

  const std::string& Display() const { return display_; }
  const std::string& LastError() const { return last_error_; }

 private:
  bool Fail(const std::string& reason) {
    last_error_ = reason;
    return false;
  }
  pid_t pid_ = 0;
  std::string display_;
  std::string last_error_;
};

}  // namespace korvane::uitest
