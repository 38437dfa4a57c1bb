// The socket side of the automation channel: a Unix-domain socket that takes one request a
// line and writes one answer a line. What a request means is the handler's business.
//
// The socket is made with mode 0600 before it accepts anyone. Starting refuses a path that is
// a symbolic link or any file but a socket, and a socket that somebody still listens on; a
// socket left behind by a program that ended is replaced. Stop removes the socket only while
// the path is still the very socket this server made.
//
// Clients may connect one after another or at once; each has a thread of its own, and the
// requests of all of them run one at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace korvane::pm {

class AutomationServer {
 public:
  // Takes one request line (no line end) and answers one line of JSON (no line end).
  using Handler = std::function<std::string(const std::string& request)>;

  // Requests longer than this are answered with an error and skipped to their line end.
  static constexpr size_t kLongestRequest = 1 << 20;

  // nullptr, with the reason in *error, when the socket cannot be made.
  static std::unique_ptr<AutomationServer> Start(const std::string& path, Handler handler,
                                                 std::string* error);
  ~AutomationServer();  // stops

  // Stops taking connections, removes the socket file, lets requests still running send
  // their answers (for a second at most) and closes every connection. A request that hangs (a
  // window thread that never answers) is left to finish on its own.
  void Stop();
  // Removes the socket file, if the path still is the socket this server made.
  void RemoveSocketFile();
  // The same for a process that ends at once: takes no lock (another thread may hold it for
  // good) and removes the file only while it is still the socket this server made.
  void RemoveSocketFileNow() const;
  const std::string& Path() const;

  struct State;

 private:
  explicit AutomationServer(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace korvane::pm
