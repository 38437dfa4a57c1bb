// The automation channel's requests carried out against the window system. The socket side is
// in automation_server.cpp, the reading of request lines in automation_request.cpp.
#include "pm/automation.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "pm/automation/automation_request.h"
#include "pm/automation/automation_server.h"
#include "pm/backend/backend.h"
#include "pm/core/internal.h"
#include "pm/gfx/gfx.h"
#include "pm/pmwin.h"

namespace korvane::pm {

namespace {

using Json = nlohmann::json;

// How long the window system must stay quiet before idle says so, and how often it is looked at.
constexpr auto kQuietFor = std::chrono::milliseconds(50);
constexpr auto kIdlePoll = std::chrono::milliseconds(2);

std::string Dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Error(const std::string& reason) { return Dump(Json{{"error", reason}}); }

const std::string& Ok() {
  static const std::string ok = "{\"ok\":true}";
  return ok;
}

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<std::string, AutomationItemsFn>& Registry() {
  static std::map<std::string, AutomationItemsFn> registry;
  return registry;
}

AutomationItemsFn FindItemsFn(HWND hwnd) {
  std::string id = WindowClassId(hwnd), name = WindowClassName(hwnd);
  std::lock_guard<std::mutex> lock(RegistryMutex());
  for (const std::string& key : {id, name}) {
    auto it = Registry().find(key);
    if (!key.empty() && it != Registry().end()) return it->second;
  }
  return nullptr;
}

bool IsWindow(HWND hwnd) { return hwnd != NULLHANDLE && WinIsWindow(NULLHANDLE, hwnd); }

std::string AnswerTree() {
  Json windows = Json::array();
  for (const WindowInfo& w : SnapshotWindowTree()) {
    windows.push_back(Json{{"hwnd", w.hwnd},
                           {"parent", w.parent},
                           {"owner", w.owner},
                           {"class", w.className},
                           {"id", w.id},
                           {"text", w.text},
                           {"x", w.x},
                           {"y", w.y},
                           {"cx", w.cx},
                           {"cy", w.cy},
                           {"dx", w.dx},
                           {"dy", w.dy},
                           {"visible", w.visible},
                           {"enabled", w.enabled},
                           {"focus", w.focus},
                           {"active", w.active}});
  }
  return Dump(Json{{"windows", std::move(windows)}});
}

std::string AnswerItems(HWND hwnd) {
  if (!IsWindow(hwnd)) return Error("no such window");
  AutomationItemsFn items = FindItemsFn(hwnd);
  if (items == nullptr) return Dump(Json{{"text", StoredWindowText(hwnd)}});
  std::string answer;
  if (!RunOnWindowThread(hwnd, [&] { answer = items(hwnd); })) return Error("no such window");
  // A long answer is checked without building it as a document (a list of 100,000 rows would
  // take many times its own size) and handed on as the class wrote it, so classes with long
  // answers write them as the channel would: keys in order, no blanks. A short one is
  // written anew in that form.
  constexpr size_t kPassOnFrom = 256 * 1024;
  if (answer.size() >= kPassOnFrom) {
    size_t first = answer.find_first_not_of(" \t");
    if (first == std::string::npos || answer[first] != '{' || !Json::accept(answer))
      return Error("the window's class answered no JSON object");
    return answer;
  }
  Json parsed = Json::parse(answer, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object())
    return Error("the window's class answered no JSON object");
  return Dump(parsed);
}

std::string AnswerMouse(const AutomationRequest& request) {
  if (!IsWindow(request.hwnd)) return Error("no such window");
  for (int i = 0; i < request.stepCount; ++i) {
    int action = request.steps[i] == MouseStep::Move   ? 0
                 : request.steps[i] == MouseStep::Down ? 1
                                                       : 2;
    if (!InjectMouse(request.hwnd, request.x, request.y, action, request.button, request.modifiers))
      return Error(i == 0 ? "no such window" : "the window went away during the event");
  }
  return Ok();
}

std::string AnswerKey(const KeyStroke& key) {
  InputSink* sink = GetInputSink();
  if (sink == nullptr) return Error("the window system is not running");
  sink->Key(key.vk, key.scancode, key.character, false, key.modifiers);
  sink->Key(key.vk, key.scancode, key.character, true, key.modifiers);
  return Ok();
}

std::string AnswerText(const std::string& text) {
  InputSink* sink = GetInputSink();
  if (sink == nullptr) return Error("the window system is not running");
  if (!text.empty()) sink->Text(text);
  return Ok();
}

// The process's umask, read without changing it (umask(2) would, for every thread).
mode_t CurrentUmask() {
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status))
      if (std::strncmp(line, "Umask:", 6) == 0)
        mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
    std::fclose(status);
  }
  return mask;
}

// Writes a picture to path through a temporary file beside it that is renamed into place: only
// a regular file or a new name is taken, nothing at path is opened (a FIFO would never answer),
// and a failure leaves what stood there as it was. Answers an empty text or what went wrong.
std::string SavePicture(const gfx::Surface& picture, const std::string& path) {
  const std::string cannot = "cannot write " + path + ": ";
  struct stat status;
  mode_t mode = 0666 & ~CurrentUmask();
  if (::lstat(path.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) return cannot + "not a regular file";
    mode = status.st_mode & 07777;
  } else if (errno != ENOENT) {
    return cannot + std::strerror(errno);
  }
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return cannot + "not a file name";
  std::string temporary = directory + (directory == "." ? "/." : ".") + name + ".XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return cannot + std::strerror(errno);
  FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return cannot + std::strerror(error);
  }
  errno = 0;
  bool ok = ::fchmod(fd, mode) == 0 && gfx::WritePng(picture, file) && ::fsync(fd) == 0;
  int error = ok ? 0 : (errno != 0 ? errno : EIO);
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return cannot + std::strerror(error);
  }
  return std::string();
}

std::string AnswerScreenshot(const AutomationRequest& request) {
  gfx::Surface picture;
  if (request.hwnd != NULLHANDLE) {
    if (!IsWindow(request.hwnd)) return Error("no such window");
    if (!ComposeWindow(request.hwnd, picture)) return Error("the window cannot be drawn");
  } else if (!ComposeDesktop(picture)) {
    return Error("the desktop cannot be drawn");
  }
  if (std::string problem = SavePicture(picture, request.text); !problem.empty())
    return Error(problem);
  return Dump(Json{{"ok", true}, {"width", picture.width}, {"height", picture.height}});
}

std::string AnswerIdle(long waitMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  bool quiet = false;
  Clock::time_point quietSince;
  for (;;) {
    Clock::time_point now = Clock::now();
    if (IsIdle()) {
      if (!quiet) {
        quiet = true;
        quietSince = now;
      }
      if (now - quietSince >= kQuietFor) return "{\"idle\":true}";
    } else {
      quiet = false;
    }
    if (now >= deadline) return "{\"idle\":false}";
    std::this_thread::sleep_for(kIdlePoll);
  }
}

std::string AnswerDesktop() {
  Backend* backend = GetBackend();
  if (backend == nullptr) return Error("the window system is not running");
  return Dump(Json{{"backend", backend->Name()},
                   {"width", backend->ScreenWidth()},
                   {"height", backend->ScreenHeight()},
                   {"pointer", static_cast<long>(WinQueryPointer(HWND_DESKTOP))}});
}

std::string Carry(const AutomationRequest& request) {
  switch (request.verb) {
    case AutomationVerb::Tree: return AnswerTree();
    case AutomationVerb::Items: return AnswerItems(request.hwnd);
    case AutomationVerb::Mouse: return AnswerMouse(request);
    case AutomationVerb::Key: return AnswerKey(request.key);
    case AutomationVerb::Text: return AnswerText(request.text);
    case AutomationVerb::Screenshot: return AnswerScreenshot(request);
    case AutomationVerb::Idle: return AnswerIdle(request.waitMs);
    case AutomationVerb::Desktop: return AnswerDesktop();
  }
  return Error("unknown request");
}

std::mutex& ChannelMutex() {
  static std::mutex mutex;
  return mutex;
}
// Left alive on purpose when the process ends: a request may still be running in another
// thread, and the server's state must outlive it.
AutomationServer* channel = nullptr;
bool exitHookInstalled = false;
bool lostDisplayHookInstalled = false;

void StopAtExit() { StopAutomation(); }

// The socket as a signal handler may remove it: its path and identity, set once when the
// channel starts. Only async-signal-safe calls touch them.
char socketPath[4096];
dev_t socketDevice = 0;
ino_t socketInode = 0;
volatile sig_atomic_t haveSocket = 0;

void RemoveSocketNow() {
  if (!haveSocket) return;
  haveSocket = 0;
  struct stat info;
  if (::lstat(socketPath, &info) == 0 && S_ISSOCK(info.st_mode) && info.st_dev == socketDevice &&
      info.st_ino == socketInode)
    ::unlink(socketPath);
}

// SIGTERM and SIGINT end the program as they always did, without the socket left behind.
void EndOnSignal(int signalNumber) {
  RemoveSocketNow();
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

void RemoveSocketOnEndingSignals(const std::string& path) {
  struct stat info;
  if (path.size() >= sizeof socketPath || ::lstat(path.c_str(), &info) != 0) return;
  std::memcpy(socketPath, path.c_str(), path.size() + 1);
  socketDevice = info.st_dev;
  socketInode = info.st_ino;
  haveSocket = 1;
  for (int signalNumber : {SIGTERM, SIGINT}) {
    struct sigaction now {};
    // A program that handles the signal itself keeps its handler.
    if (::sigaction(signalNumber, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
    struct sigaction mine {};
    mine.sa_handler = EndOnSignal;
    sigemptyset(&mine.sa_mask);
    ::sigaction(signalNumber, &mine, nullptr);
  }
}

}  // namespace

void RegisterAutomationItems(PCSZ className, AutomationItemsFn answer) {
  if (className == nullptr || *className == '\0') return;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  if (answer == nullptr)
    Registry().erase(className);
  else
    Registry()[className] = answer;
}

std::string JsonString(const std::string& text) { return Dump(Json(text)); }

std::string AnswerAutomationRequest(const std::string& line) {
  try {
    AutomationRequest request;
    std::string error;
    if (!ParseAutomationRequest(line, &request, &error)) return Error(error);
    return Carry(request);
  } catch (const std::exception& failure) {
    return Error(std::string("the request failed: ") + failure.what());
  } catch (...) {
    return Error("the request failed");
  }
}

bool StartAutomation() {
  const char* path = std::getenv("KORVANE_AUTOMATION");
  if (path == nullptr || *path == '\0') return false;
  std::lock_guard<std::mutex> lock(ChannelMutex());
  if (channel != nullptr) return true;
  std::string error;
  std::unique_ptr<AutomationServer> server =
      AutomationServer::Start(path, AnswerAutomationRequest, &error);
  if (!server) {
    std::fprintf(stderr, "korvane: no automation channel at %s: %s\n", path, error.c_str());
    return false;
  }
  channel = server.release();
  RemoveSocketOnEndingSignals(path);
  if (!lostDisplayHookInstalled) {
    lostDisplayHookInstalled = true;
    AddLostDisplayCleanup([] {
      if (AutomationServer* open = channel) open->RemoveSocketFileNow();
    });
  }
  if (!exitHookInstalled) {
    exitHookInstalled = true;
    std::atexit(StopAtExit);
  }
  return true;
}

void RemoveAutomationSocket() { RemoveSocketNow(); }

void StopAutomation() {
  AutomationServer* server;
  {
    std::lock_guard<std::mutex> lock(ChannelMutex());
    server = channel;
    channel = nullptr;
  }
  if (server == nullptr) return;
  server->Stop();
  delete server;
}

}  // namespace korvane::pm
