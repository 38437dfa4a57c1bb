#include "pm/automation/automation_server.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace korvane::pm {

namespace {

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool MakeAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.data(), path.size());
  return true;
}

// Writes all of it; false when the client went away.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t written = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += (size_t)written;
  }
  return true;
}

}  // namespace

struct AutomationServer::State {
  std::string path;
  Handler handler;
  int listenFd = -1;
  int wakeRead = -1;  // becomes readable when the server stops
  int wakeWrite = -1;
  dev_t socketDevice = 0;
  ino_t socketInode = 0;
  bool haveSocketFile = false;

  std::mutex requestMutex;  // one request at a time, whichever client sent it

  std::mutex mutex;  // what follows
  std::condition_variable clientsDone;
  std::set<int> clientFds;
  int clientThreads = 0;
  bool stopping = false;
  std::thread acceptThread;

  ~State() {
    if (wakeRead >= 0) ::close(wakeRead);
    if (wakeWrite >= 0) ::close(wakeWrite);
  }
};

namespace {

using State = AutomationServer::State;

// Waits for fd to become readable or the server to stop. False when stopping.
bool WaitReadable(State& state, int fd) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {state.wakeRead, POLLIN, 0}};
    int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (fds[1].revents != 0) return false;
    if (fds[0].revents != 0) return true;
  }
}

std::string ErrorLine(const char* reason) { return std::string("{\"error\":\"") + reason + "\"}"; }

void Answer(State& state, int fd, const std::string& request) {
  std::string answer;
  {
    std::lock_guard<std::mutex> lock(state.requestMutex);
    answer = state.handler(request);
  }
  // The protocol is one answer a line: a handler's stray line end must not split it.
  for (char& c : answer) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  answer += '\n';
  WriteAll(fd, answer);
}

void ServeClient(std::shared_ptr<State> state, int fd) {
  const size_t longest = AutomationServer::kLongestRequest;
  std::string pending;
  bool skipping = false;  // inside a request that was too long, until its line end
  char buffer[16384];
  while (WaitReadable(*state, fd)) {
    ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size_t start = 0;
    for (size_t i = 0; i <= (size_t)got; ++i) {
      bool lineEnd = i < (size_t)got && buffer[i] == '\n';
      if (!lineEnd && i < (size_t)got) continue;
      // buffer[start, i) belongs to the current request; it is whole when lineEnd.
      if (!skipping) {
        if (pending.size() + (i - start) > longest) {
          WriteAll(fd, ErrorLine("request too long") + "\n");
          pending.clear();
          skipping = true;
        } else {
          pending.append(buffer + start, i - start);
        }
      }
      if (lineEnd) {
        if (!skipping) {
          if (!pending.empty() && pending.back() == '\r') pending.pop_back();
          Answer(*state, fd, pending);
        }
        skipping = false;
        pending.clear();
      }
      start = i + 1;
    }
  }
  // A last request without its line end is not answered: the client has gone.
  std::lock_guard<std::mutex> lock(state->mutex);
  if (state->clientFds.erase(fd) != 0) ::close(fd);
  if (--state->clientThreads == 0) state->clientsDone.notify_all();
}

void AcceptClients(std::shared_ptr<State> state) {
  while (WaitReadable(*state, state->listenFd)) {
    int fd = ::accept4(state->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
      // Out of descriptors or the like: wait a little rather than spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->stopping) {
      ::close(fd);
      break;
    }
    state->clientFds.insert(fd);
    ++state->clientThreads;
    std::thread(ServeClient, state, fd).detach();
  }
}

// Makes room for the socket: nothing there, or a socket nobody listens on any more.
bool ClearPath(const std::string& path, const sockaddr_un& address, std::string* error) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return true;
    *error = Errno("cannot look at the socket path");
    return false;
  }
  if (S_ISLNK(info.st_mode)) {
    *error = "the socket path is a symbolic link; refusing to follow it";
    return false;
  }
  if (!S_ISSOCK(info.st_mode)) {
    *error = "the socket path exists and is not a socket; leaving it alone";
    return false;
  }
  int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) {
    *error = Errno("socket");
    return false;
  }
  int connected = ::connect(probe, (const sockaddr*)&address, sizeof address);
  int why = errno;
  ::close(probe);
  if (connected == 0) {
    *error = "another program listens on the socket path";
    return false;
  }
  if (why != ECONNREFUSED) {
    errno = why;
    *error = Errno("cannot tell whether the socket at the path is still in use");
    return false;
  }
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    *error = Errno("cannot remove the old socket");
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<AutomationServer> AutomationServer::Start(const std::string& path, Handler handler,
                                                          std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  sockaddr_un address;
  if (!MakeAddress(path, &address)) {
    *error = path.empty() ? "no socket path" : "the socket path is too long";
    return nullptr;
  }
  if (!ClearPath(path, address, error)) return nullptr;

  auto state = std::make_shared<State>();
  state->path = path;
  state->handler = std::move(handler);
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) {
    *error = Errno("pipe");
    return nullptr;
  }
  state->wakeRead = wake[0];
  state->wakeWrite = wake[1];

  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = Errno("socket");
    return nullptr;
  }
  if (::bind(fd, (const sockaddr*)&address, sizeof address) != 0) {
    *error = Errno("cannot make the socket");
    ::close(fd);
    return nullptr;
  }
  // Nobody can connect before listen(), so narrowing the mode here leaves no moment in which
  // another user could get in. The file is checked to be our socket before it is changed.
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) ||
      ::chmod(path.c_str(), 0600) != 0) {
    *error = Errno("cannot make the socket private");
    ::close(fd);
    return nullptr;
  }
  state->socketDevice = info.st_dev;
  state->socketInode = info.st_ino;
  state->haveSocketFile = true;
  if (::listen(fd, 16) != 0) {
    *error = Errno("listen");
    ::close(fd);
    std::unique_ptr<AutomationServer> cleanup(new AutomationServer(state));
    cleanup->RemoveSocketFile();
    return nullptr;
  }
  state->listenFd = fd;
  state->acceptThread = std::thread(AcceptClients, state);
  return std::unique_ptr<AutomationServer>(new AutomationServer(state));
}

AutomationServer::AutomationServer(std::shared_ptr<State> state) : state_(std::move(state)) {}

AutomationServer::~AutomationServer() { Stop(); }

const std::string& AutomationServer::Path() const { return state_->path; }

void AutomationServer::RemoveSocketFile() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (!state_->haveSocketFile) return;
  state_->haveSocketFile = false;
  struct stat info;
  if (::lstat(state_->path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) &&
      info.st_dev == state_->socketDevice && info.st_ino == state_->socketInode) {
    ::unlink(state_->path.c_str());
  }
}

void AutomationServer::RemoveSocketFileNow() const {
  struct stat info;
  if (::lstat(state_->path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) &&
      info.st_dev == state_->socketDevice && info.st_ino == state_->socketInode) {
    ::unlink(state_->path.c_str());
  }
}

// A request that is running when the server stops still gets its answer (the request that
// ends the program is usually one); the connections close after it, or after a second at most.
void AutomationServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->stopping) return;
    state_->stopping = true;
    char wake = 1;
    ssize_t ignored = ::write(state_->wakeWrite, &wake, 1);
    (void)ignored;
  }
  if (state_->acceptThread.joinable()) state_->acceptThread.join();
  if (state_->listenFd >= 0) {
    ::close(state_->listenFd);
    state_->listenFd = -1;
  }
  RemoveSocketFile();
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->clientsDone.wait_for(lock, std::chrono::seconds(1),
                               [&] { return state_->clientThreads == 0; });
  for (int fd : state_->clientFds) ::shutdown(fd, SHUT_RDWR);
}

}  // namespace korvane::pm
