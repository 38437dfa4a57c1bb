// A client of the automation channel for tests, and a launcher that starts a program under
// test with its own scratch directories and the headless backend. Header-only; a test that
// includes it links nlohmann_json::nlohmann_json and Threads.
//
//   korvane::uitest::ProgramUnderTest program;
//   ASSERT_TRUE(program.Start({.program = KORVANE_BINARY})) << program.LastError();
//   auto& ui = program.Client();
//   // The channel may open before the first window exists: wait for the window itself.
//   auto ok = ui.WaitForWindow([](const auto& w) { return w.id == 1 && w.visible; });
//   ASSERT_TRUE(ok);
//   ASSERT_TRUE(ui.WaitIdle());
//   ASSERT_TRUE(ui.ClickCentre(*ok));
//   ASSERT_TRUE(ui.WaitIdle());
//   EXPECT_EQ(ui.Items(list->hwnd)["items"].size(), 3u);
//
// Keep an answer in a variable before looping over a part of it: in C++20
// `for (auto& e : ui.Items(h)["items"])` loops over a temporary that is already gone.
//
// Every call has a time limit, so a program that stops answering fails the test instead of
// hanging it. A failed call answers false (or an empty result) and leaves the reason in
// LastError(). The launcher kills the program (and everything it started) when it goes out of
// scope, and removes its scratch directory unless KORVANE_KEEP_SCRATCH is set.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace korvane::uitest {

using Json = nlohmann::json;
using Millis = std::chrono::milliseconds;

// One window of the automation tree.
struct WindowEntry {
  uint32_t hwnd = 0, parent = 0, owner = 0, id = 0;
  std::string className, text;
  int32_t x = 0, y = 0, cx = 0, cy = 0;  // relative to the parent
  int32_t dx = 0, dy = 0;                // lower-left corner on the desktop
  bool visible = false, enabled = false, focus = false, active = false;

  static WindowEntry FromJson(const Json& j) {
    WindowEntry w;
    w.hwnd = j.value("hwnd", 0u);
    w.parent = j.value("parent", 0u);
    w.owner = j.value("owner", 0u);
    w.id = j.value("id", 0u);
    w.className = j.value("class", std::string());
    w.text = j.value("text", std::string());
    w.x = j.value("x", 0);
    w.y = j.value("y", 0);
    w.cx = j.value("cx", 0);
    w.cy = j.value("cy", 0);
    w.dx = j.value("dx", 0);
    w.dy = j.value("dy", 0);
    w.visible = j.value("visible", false);
    w.enabled = j.value("enabled", false);
    w.focus = j.value("focus", false);
    w.active = j.value("active", false);
    return w;
  }
};

class AutomationClient {
 public:
  AutomationClient() = default;
  AutomationClient(const AutomationClient&) = delete;
  AutomationClient& operator=(const AutomationClient&) = delete;
  ~AutomationClient() { Close(); }

  // Connects, retrying until the socket takes the connection or the time is up.
  bool Connect(const std::string& path, Millis timeout = Millis(10000)) {
    Close();
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (TryConnect(path)) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(Millis(20));
    }
  }
  // One attempt, no waiting.
  bool TryConnect(const std::string& path) {
    Close();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
      return Fail("bad socket path " + path);
    std::memcpy(address.sun_path, path.data(), path.size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail(std::string("socket: ") + std::strerror(errno));
    if (::connect(fd, (const sockaddr*)&address, sizeof address) != 0) {
      Fail("connect " + path + ": " + std::strerror(errno));
      ::close(fd);
      return false;
    }
    fd_ = fd;
    buffer_.clear();
    return true;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
  }
  bool Connected() const { return fd_ >= 0; }

  // Writes raw bytes (no line end added); for tests of the channel itself.
  bool SendRaw(const std::string& bytes) {
    if (fd_ < 0) return Fail("not connected");
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Fail(std::string("send: ") + std::strerror(errno));
      done += (size_t)n;
    }
    return true;
  }
  // Reads one answer line (without its line end).
  std::optional<std::string> ReadLine(Millis timeout = Millis(30000)) {
    if (fd_ < 0) {
      Fail("not connected");
      return std::nullopt;
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      auto left =
          std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) {
        Fail("no answer in time");
        return std::nullopt;
      }
      pollfd p{fd_, POLLIN, 0};
      int ready = ::poll(&p, 1, (int)std::min<long long>(left, 1000));
      if (ready < 0 && errno != EINTR) {
        Fail(std::string("poll: ") + std::strerror(errno));
        return std::nullopt;
      }
      if (ready <= 0) continue;
      char chunk[65536];
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        Fail("the program closed the channel");
        return std::nullopt;
      }
      buffer_.append(chunk, (size_t)n);
    }
  }
  // Sends one request line and reads its answer line.
  std::optional<std::string> RoundTrip(const std::string& request, Millis timeout = Millis(30000)) {
    if (!SendRaw(request + "\n")) return std::nullopt;
    return ReadLine(timeout);
  }
  // The answer as JSON; a failure of the channel itself comes back as {"error":"channel: ..."}.
  Json Request(const std::string& request, Millis timeout = Millis(30000)) {
    std::optional<std::string> line = RoundTrip(request, timeout);
    if (!line) return Json{{"error", "channel: " + last_error_}};
    Json answer = Json::parse(*line, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
      Fail("not a JSON object: " + *line);
      return Json{{"error", "channel: not a JSON object: " + *line}};
    }
    if (answer.contains("error")) Fail(request + ": " + answer["error"].dump());
    return answer;
  }
  // True when the answer is {"ok":true,...}.
  bool Ok(const std::string& request, Millis timeout = Millis(30000)) {
    Json answer = Request(request, timeout);
    return answer.value("ok", false);
  }

  // Waits until the program has been idle for a moment; false if it stays busy for ms.
  bool WaitIdle(int ms = 5000) {
    Json answer = Request("idle " + std::to_string(ms), Millis(ms + 10000));
    if (answer.value("idle", false)) return true;
    if (!answer.contains("error")) Fail("still busy after " + std::to_string(ms) + " ms");
    return false;
  }

  std::vector<WindowEntry> Tree() {
    std::vector<WindowEntry> windows;
    Json answer = Request("tree");
    if (!answer.contains("windows") || !answer["windows"].is_array()) return windows;
    for (const Json& w : answer["windows"]) windows.push_back(WindowEntry::FromJson(w));
    return windows;
  }
  std::optional<WindowEntry> Find(const std::function<bool(const WindowEntry&)>& match) {
    for (const WindowEntry& w : Tree()) {
      if (match(w)) return w;
    }
    Fail("no such window in the tree");
    return std::nullopt;
  }
  // The first window (parents first) with this id, below `parent` if that is given.
  std::optional<WindowEntry> FindById(uint32_t id, uint32_t parent = 0) {
    return Find(
        [&](const WindowEntry& w) { return w.id == id && (parent == 0 || w.parent == parent); });
  }
  std::optional<WindowEntry> FindByClass(const std::string& className) {
    return Find([&](const WindowEntry& w) { return w.className == className; });
  }
  std::optional<WindowEntry> FindByText(const std::string& text) {
    return Find([&](const WindowEntry& w) { return w.text == text; });
  }
  // A window with this id somewhere below `ancestor` (children, grandchildren ...).
  std::optional<WindowEntry> FindDescendant(uint32_t ancestor, uint32_t id) {
    std::vector<WindowEntry> windows = Tree();
    auto below = [&](const WindowEntry& w) {
      for (uint32_t up = w.parent; up != 0;) {
        if (up == ancestor) return true;
        uint32_t next = 0;
        for (const WindowEntry& p : windows) {
          if (p.hwnd == up) next = p.parent;
        }
        up = next;
      }
      return false;
    };
    for (const WindowEntry& w : windows) {
      if (w.id == id && below(w)) return w;
    }
    Fail("no window " + std::to_string(id) + " below " + std::to_string(ancestor));
    return std::nullopt;
  }

  // Asks `condition` again and again (letting the program settle in between) until it holds
  // or the time is up. For effects that come through other processes or timers.
  bool WaitUntil(const std::function<bool()>& condition, Millis timeout = Millis(10000)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (condition()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return Fail("the condition never held");
      WaitIdle(200);
      std::this_thread::sleep_for(Millis(20));
    }
  }
  // The first window that matches, once one does (a dialog that another thread opens).
  std::optional<WindowEntry> WaitForWindow(const std::function<bool(const WindowEntry&)>& match,
                                           Millis timeout = Millis(10000)) {
    std::optional<WindowEntry> found;
    WaitUntil(
        [&] {
          for (const WindowEntry& w : Tree()) {
            if (match(w)) {
              found = w;
              return true;
            }
          }
          return false;
        },
        timeout);
    return found;
  }

  bool Mouse(uint32_t hwnd, int32_t x, int32_t y, const std::string& event) {
    return Ok("mouse " + std::to_string(hwnd) + " " + std::to_string(x) + " " + std::to_string(y) +
              " " + event);
  }
  bool Click(uint32_t hwnd, int32_t x, int32_t y) { return Mouse(hwnd, x, y, "click1"); }
  bool DoubleClick(uint32_t hwnd, int32_t x, int32_t y) { return Mouse(hwnd, x, y, "dbl1"); }
  bool ClickCentre(const WindowEntry& w, const std::string& event = "click1") {
    return Mouse(w.hwnd, w.cx / 2, w.cy / 2, event);
  }
  bool Key(const std::string& name) { return Ok("key " + name); }
  bool Text(const std::string& text) { return Ok("text " + text); }
  // A PNG of the desktop (hwnd 0) or of one window.
  bool Screenshot(const std::string& path, uint32_t hwnd = 0) {
    std::string request = "screenshot " + Json(path).dump();
    if (hwnd != 0) request += " " + std::to_string(hwnd);
    return Ok(request);
  }
  Json Items(uint32_t hwnd) { return Request("items " + std::to_string(hwnd)); }
  Json Desktop() { return Request("desktop"); }

  const std::string& LastError() const { return last_error_; }

 private:
  bool Fail(const std::string& reason) {
    last_error_ = reason;
    return false;
  }
  int fd_ = -1;
  std::string buffer_;
  std::string last_error_;
};

struct LaunchOptions {
  std::string program;                                   // path of the executable
  std::vector<std::string> args;                         // after argv[0]
  std::vector<std::pair<std::string, std::string>> env;  // set on top of the test's own
  std::string backend = "headless";                      // KORVANE_BACKEND
  std::string desktop;                                   // KORVANE_DESKTOP, if not empty
  // KORVANE_DRIVES; empty = "C=<scratch>/c;D=<scratch>/d" (both made).
  std::string drives;
  // false: no KORVANE_HOME at all, so that the program finds its own home (an installed copy).
  bool ownHome = true;
  Millis startTimeout = Millis(20000);  // until the socket answers
};

// A program started for a test: its own scratch directory holding the program's home
// (KORVANE_HOME), drive directories, the automation socket and the program's output (log).
// Start it from the thread that stops it (the test's own): the program is killed when the
// thread that started it ends, so that a crashed test leaves nothing running.
class ProgramUnderTest {
 public:
  ProgramUnderTest() = default;
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;
  ~ProgramUnderTest() {
    Stop();
    if (!scratch_.empty() && std::getenv("KORVANE_KEEP_SCRATCH") == nullptr) {
      std::error_code ignored;
      std::filesystem::remove_all(scratch_, ignored);
    }
  }

  // Makes the scratch directory (once) so that a test can put files there before Start.
  bool Prepare() {
    if (!scratch_.empty()) return true;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvane-ui-XXXXXX";
    if (pattern.size() > 80) pattern = "/tmp/korvane-ui-XXXXXX";  // the socket path must stay short
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
      return Fail(std::string("mkdtemp: ") + std::strerror(errno));
    scratch_ = name.data();
    std::error_code ignored;
    for (const char* sub : {"home", "c", "d"})
      std::filesystem::create_directories(scratch_ + "/" + sub, ignored);
    return true;
  }

  bool Start(const LaunchOptions& options) {
    if (pid_ > 0) return Fail("already started");
    if (!Prepare()) return false;
    if (::access(options.program.c_str(), X_OK) != 0) return Fail("cannot run " + options.program);

    std::vector<std::pair<std::string, std::string>> settings = {
        {"KORVANE_BACKEND", options.backend},
        {"KORVANE_AUTOMATION", SocketPath()},
        {"KORVANE_HOME", options.ownHome ? HomeDir() : std::string()},
        {"KORVANE_DRIVES",
         options.drives.empty() ? "C=" + scratch_ + "/c;D=" + scratch_ + "/d" : options.drives},
    };
    if (!options.desktop.empty()) settings.emplace_back("KORVANE_DESKTOP", options.desktop);
    for (const auto& extra : options.env) settings.push_back(extra);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('='));
      bool replaced = false;
      for (const auto& s : settings) replaced = replaced || s.first == name;
      if (!replaced) environment.push_back(entry);
    }
    // A later setting of the same name (the test's own env) wins over an earlier one.
    for (size_t i = 0; i < settings.size(); ++i) {
      bool later = false;
      for (size_t j = i + 1; j < settings.size(); ++j)
        later = later || settings[j].first == settings[i].first;
      if (later || (!options.ownHome && settings[i].first == "KORVANE_HOME")) continue;
      environment.push_back(settings[i].first + "=" + settings[i].second);
    }

    // Everything the child needs is built before fork: after it only plain system calls run.
    std::vector<std::string> arguments = {options.program};
    arguments.insert(arguments.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv, envp;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string log = LogPath();
    int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (logFd < 0) return Fail("cannot make " + log);
    pid_t parent = ::getpid();

    pid_t pid = ::fork();
    if (pid < 0) {
      ::close(logFd);
      return Fail(std::string("fork: ") + std::strerror(errno));
    }
    if (pid == 0) {
      ::setpgid(0, 0);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
      int null = ::open("/dev/null", O_RDONLY);
      if (null >= 0) ::dup2(null, 0);
      ::dup2(logFd, 1);
      ::dup2(logFd, 2);
      if (::chdir(scratch_.c_str()) != 0) ::_exit(127);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(logFd);
    ::setpgid(pid, pid);  // also from this side, so a kill of the group never misses
    pid_ = pid;
    exited_ = false;  // a program may be started again after it was stopped
    status_.reset();

    auto deadline = std::chrono::steady_clock::now() + options.startTimeout;
    for (;;) {
      if (!Running())
        return Fail("the program ended before its automation channel opened:\n" + Log());
      if (client_.TryConnect(SocketPath())) return true;
      if (std::chrono::steady_clock::now() >= deadline) {
        Stop();
        return Fail("no automation channel within the time limit:\n" + Log());
      }
      std::this_thread::sleep_for(Millis(20));
    }
  }

  // Ends the program and everything it started: SIGTERM to its process group, SIGKILL after
  // the grace time. Answers the exit status as waitpid gives it, if it was collected.
  std::optional<int> Stop(Millis grace = Millis(3000)) {
    client_.Close();
    if (pid_ <= 0) return status_;
    ::kill(-pid_, SIGTERM);
    if (!WaitExit(grace)) {
      ::kill(-pid_, SIGKILL);
      WaitExit(Millis(10000));
    }
    ::kill(-pid_, SIGKILL);  // whatever the program started and left behind
    pid_ = 0;
    return status_;
  }

  // Waits for the program to end by itself.
  bool WaitExit(Millis timeout) {
    if (pid_ <= 0) return true;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (!Running()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(Millis(10));
    }
  }
  bool Running() {
    if (pid_ <= 0 || exited_) return false;
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exited_ = true;
      status_ = status;
      return false;
    }
    return done == 0;
  }

  AutomationClient& Client() { return client_; }
  pid_t Pid() const { return pid_; }
  std::optional<int> ExitStatus() const { return status_; }
  const std::string& ScratchDir() const { return scratch_; }
  std::string HomeDir() const { return scratch_ + "/home"; }
  std::string SocketPath() const { return scratch_ + "/automation.sock"; }
  std::string LogPath() const { return scratch_ + "/program.log"; }
  std::string Log() const {
    std::ifstream in(LogPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  const std::string& LastError() const { return last_error_; }

 private:
  bool Fail(const std::string& reason) {
    last_error_ = reason;
    return false;
  }
  std::string scratch_;
  pid_t pid_ = 0;
  bool exited_ = false;
  std::optional<int> status_;
  AutomationClient client_;
  std::string last_error_;
};

}  // namespace korvane::uitest
