// The socket of the automation channel: who may reach it, what it refuses to touch, and how it
// reads lines. The requests are answered here by a handler of the test's own.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pm/automation/automation_server.h"
#include "tests/ui/automation_client.h"

namespace korvane::pm {
namespace {

using uitest::AutomationClient;
using uitest::Millis;

// Starts an AutomationServer on a Unix socket in a fresh temporary directory and talks to it from
// clients in the same process. SetUp only chooses path_, so a test can first put a link, a file or
// a stale socket there and see how Start reacts. Most tests answer through Echo and compare the
// reply with what they sent; the others pass a handler of their own. Servers and clients are
// locals of the test body, so they are gone before TearDown deletes the directory.
class AutomationServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/korvane-server-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/channel.sock";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Answers with the request quoted back, so that a test sees what arrived.
  static std::string Echo(const std::string& request) {
    // dump quotes and escapes the request, so control characters cannot break the reply. It throws
    // on bytes that are not UTF-8, so Echo cannot serve for binary input.
    return "{\"got\":" + nlohmann::json(request).dump() + "}";
  }

  // A refused start gives back an empty pointer, with the reason in error when the caller passes
  // one.
  std::unique_ptr<AutomationServer> StartEcho(std::string* error = nullptr) {
    return AutomationServer::Start(path_, Echo, error);
  }

  std::string dir_;
  std::string path_;
};

TEST_F(AutomationServerTest, SocketIsPrivateAndRemovedAtStop) {
  std::string error;
  auto server = StartEcho(&error);
  ASSERT_TRUE(server) << error;
  struct stat info;
  ASSERT_EQ(lstat(path_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  server->Stop();
  EXPECT_NE(lstat(path_.c_str(), &info), 0) << "the socket is removed";
  server->Stop();  // a second stop does nothing
}

TEST_F(AutomationServerTest, SocketIsPrivateWhateverTheUmask) {
  // With a umask of 0 nothing is masked off, so the 0600 has to come from the server itself. The
  // umask belongs to the whole process, so it is put back before an assertion can leave the test.
  mode_t old = umask(0);
  auto server = StartEcho();
  umask(old);
  ASSERT_TRUE(server);
  struct stat info;
  ASSERT_EQ(lstat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AutomationServerTest, AnswersOneLineForEachRequest) {
  auto server = StartEcho();
  ASSERT_TRUE(server);
  AutomationClient client;
  ASSERT_TRUE(client.Connect(path_, Millis(5000))) << client.LastError();
  // Two requests in one write, one split over two writes, a CRLF line end, an empty line.
  ASSERT_TRUE(client.SendRaw("tree\nitems 1\nmou"));
  ASSERT_TRUE(client.SendRaw("se 1 2 3 move\r\n\n"));
  // "mou" waits in the server until the rest of its line arrives, the CR is dropped with the line
  // end, and the empty line is still answered. Replies come in the order of the requests.
  const char* expected[] = {"tree", "items 1", "mouse 1 2 3 move", ""};
  for (const char* request : expected) {
    auto line = client.ReadLine(Millis(5000));
    ASSERT_TRUE(line) << client.LastError();
    EXPECT_EQ(*line, Echo(request));
  }
}

TEST_F(AutomationServerTest, AnAnswerIsAlwaysOneLine) {
  auto server = AutomationServer::Start(
      path_, [](const std::string&) { return std::string("{\"a\":\n1}"); }, nullptr);
  ASSERT_TRUE(server);
  AutomationClient client;
  ASSERT_TRUE(client.Connect(path_, Millis(5000)));
  auto line = client.RoundTrip("x", Millis(5000));
  ASSERT_TRUE(line);
  // The handler's newline has become a blank, which JSON treats alike. Sent unchanged, it would
  // end the reply early and leave "1}" to be read as the answer to the next request.
  EXPECT_EQ(*line, "{\"a\": 1}");
}

TEST_F(AutomationServerTest, ClientsOneAfterAnotherAndAtOnce) {
  auto server = StartEcho();
  ASSERT_TRUE(server);
  for (int round = 0; round < 3; ++round) {
    AutomationClient client;
    ASSERT_TRUE(client.Connect(path_, Millis(5000)));
    auto line = client.RoundTrip("round " + std::to_string(round), Millis(5000));
    ASSERT_TRUE(line) << client.LastError();
    EXPECT_EQ(*line, Echo("round " + std::to_string(round)));
  }
  // A client that stays connected does not keep others out.
  AutomationClient idle, busy;
  ASSERT_TRUE(idle.Connect(path_, Millis(5000)));
  ASSERT_TRUE(busy.Connect(path_, Millis(5000)));
  auto line = busy.RoundTrip("second", Millis(5000));
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, Echo("second"));
  // The client that connected first asks last, so replies must go to the connection that asked,
  // whatever the order of connecting.
  line = idle.RoundTrip("first", Millis(5000));
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, Echo("first"));
}

TEST_F(AutomationServerTest, RequestsOfSeveralClientsRunOneAtATime) {
  // inside counts the handler calls running at this moment, most keeps the highest count seen.
  std::atomic<int> inside{0}, most{0};
  auto server = AutomationServer::Start(
      path_,
      [&](const std::string&) {
        int now = ++inside;
        int seen = most.load();
        // A failed exchange reloads seen, so the loop ends once now is stored or another call has
        // recorded at least as much.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {}
        // The pause gives calls time to overlap; with handlers that return at once, a server
        // running them in parallel could still show a count of 1.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --inside;
        return std::string("{}");
      },
      nullptr);
  ASSERT_TRUE(server);
  std::vector<std::thread> threads;
  std::atomic<int> answered{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      AutomationClient client;
      // A fatal assertion here would only leave the lambda, so a failed connection shows up as
      // missing answers: 4 threads with 10 requests each must make 40.
      if (!client.Connect(path_, Millis(5000))) return;
      for (int i = 0; i < 10; ++i) {
        if (client.RoundTrip("r", Millis(10000))) ++answered;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(answered.load(), 40);
  EXPECT_EQ(most.load(), 1);
}

TEST_F(AutomationServerTest, TooLongRequestIsAnsweredAndSkipped) {
  auto server = StartEcho();
  ASSERT_TRUE(server);
  AutomationClient client;
  ASSERT_TRUE(client.Connect(path_, Millis(5000)));
  // One too long in a single write, one that grows too long over several, one just short.
  std::string huge(AutomationServer::kLongestRequest + 1, 'x');
  ASSERT_TRUE(client.SendRaw(huge + "\ntree\n"));
  // Eight pieces of a seventh of the limit add up to more than the limit with no line end among
  // them, so the length has to be tracked across reads.
  for (int i = 0; i < 8; ++i)
    ASSERT_TRUE(client.SendRaw(std::string(AutomationServer::kLongestRequest / 7, 'y')));
  // The newline finishes the overlong line. The z line after it has exactly kLongestRequest
  // characters, which is still accepted.
  ASSERT_TRUE(client.SendRaw("\n" + std::string(AutomationServer::kLongestRequest, 'z') + "\n"));
  const std::string tooLong = "{\"error\":\"request too long\"}";
  auto line = client.ReadLine(Millis(10000));
  ASSERT_TRUE(line) << client.LastError();
  // Comparing inside EXPECT_TRUE and printing 80 characters keeps a failure from dumping a huge
  // line into the log; the last check compares sizes for the same effect.
  EXPECT_TRUE(*line == tooLong) << line->substr(0, 80);
  line = client.ReadLine(Millis(10000));
  ASSERT_TRUE(line) << client.LastError();
  EXPECT_TRUE(*line == Echo("tree")) << "the channel stays up and in step: " << line->substr(0, 80);
  line = client.ReadLine(Millis(10000));
  ASSERT_TRUE(line) << client.LastError();
  EXPECT_TRUE(*line == tooLong) << line->substr(0, 80);
  line = client.ReadLine(Millis(10000));
  ASSERT_TRUE(line) << client.LastError();
  EXPECT_EQ(line->size(), Echo(std::string(AutomationServer::kLongestRequest, 'z')).size());
}

TEST_F(AutomationServerTest, BinaryGarbageGetsAnAnswerAndTheChannelStaysUp) {
  // Declared before the server, so it outlives the handler that refers to it. The test reads it
  // only after the reply has arrived, when the handler has returned.
  std::vector<std::string> seen;
  auto server = AutomationServer::Start(
      path_,
      [&](const std::string& request) {
        seen.push_back(request);
        return std::string("{\"error\":\"nonsense\"}");
      },
      nullptr);
  ASSERT_TRUE(server);
  AutomationClient client;
  ASSERT_TRUE(client.Connect(path_, Millis(5000)));
  // The length is explicit because the data starts with a NUL. Of the 8 bytes sent the handler
  // sees 7, without the line end.
  ASSERT_TRUE(client.SendRaw(std::string("\x00\x01\xFF\xFE zz\n", 8)));
  auto line = client.ReadLine(Millis(5000));
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "{\"error\":\"nonsense\"}");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::string("\x00\x01\xFF\xFE zz", 7));
}

TEST_F(AutomationServerTest, AClientThatVanishesMidLineHarmsNobody) {
  auto server = StartEcho();
  ASSERT_TRUE(server);
  {
    AutomationClient rude;
    ASSERT_TRUE(rude.Connect(path_, Millis(5000)));
    ASSERT_TRUE(rude.SendRaw("tree"));  // no line end, then gone
  }
  {
    // Writing to a socket whose peer has gone raises SIGPIPE, which by default ends the process,
    // and here that would take the test down along with the server.
    AutomationClient deaf;  // sends and leaves without reading the answer
    ASSERT_TRUE(deaf.Connect(path_, Millis(5000)));
    ASSERT_TRUE(deaf.SendRaw("tree\ntree\n"));
  }
  AutomationClient polite;
  ASSERT_TRUE(polite.Connect(path_, Millis(5000)));
  auto line = polite.RoundTrip("tree", Millis(5000));
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, Echo("tree"));
}

TEST_F(AutomationServerTest, StopEndsConnectedClients) {
  auto server = StartEcho();
  ASSERT_TRUE(server);
  AutomationClient client;
  ASSERT_TRUE(client.Connect(path_, Millis(5000)));
  // This exchange shows that the connection was being served, so the failure after Stop can be put
  // down to Stop.
  ASSERT_TRUE(client.RoundTrip("tree", Millis(5000)));
  server->Stop();
  EXPECT_FALSE(client.RoundTrip("tree", Millis(5000))) << "the connection is closed";
  AutomationClient late;
  EXPECT_FALSE(late.TryConnect(path_));
}

TEST_F(AutomationServerTest, RefusesToFollowASymbolicLink) {
  std::string target = dir_ + "/target";
  // The target does not exist, so its absence at the end shows that nothing was created through
  // the link.
  ASSERT_EQ(symlink(target.c_str(), path_.c_str()), 0);
  std::string error;
  EXPECT_FALSE(StartEcho(&error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  struct stat info;
  // lstat describes the link itself; stat would follow it and fail on the missing target.
  EXPECT_EQ(lstat(path_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link is left as it was";
  EXPECT_NE(lstat(target.c_str(), &info), 0) << "nothing was made where it points";
}

TEST_F(AutomationServerTest, NeverDeletesAFileThatIsNoSocket) {
  { std::ofstream(path_) << "precious"; }
  std::string error;
  EXPECT_FALSE(StartEcho(&error));
  EXPECT_FALSE(error.empty());
  std::ifstream in(path_);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "precious");

  // The same path now holds a directory, which must be refused and left in place like the file.
  std::filesystem::remove(path_);
  std::filesystem::create_directory(path_);
  EXPECT_FALSE(StartEcho(&error));
  EXPECT_TRUE(std::filesystem::is_directory(path_));
}

TEST_F(AutomationServerTest, ReplacesASocketNobodyListensOn) {
  // bind alone creates the socket file. Without a listen call a connection to it is refused, which
  // sets it apart from a socket in use.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path has 39 characters, so with its NUL it fits the 108 bytes of sun_path on Linux.
  std::strcpy(address.sun_path, path_.c_str());
  ASSERT_EQ(bind(fd, (sockaddr*)&address, sizeof address), 0);
  close(fd);  // the socket file stays behind, as after a crash
  std::string error;
  auto server = StartEcho(&error);
  ASSERT_TRUE(server) << error;
  AutomationClient client;
  ASSERT_TRUE(client.Connect(path_, Millis(5000)));
  EXPECT_TRUE(client.RoundTrip("tree", Millis(5000)));
}

TEST_F(AutomationServerTest, RefusesASocketSomebodyListensOn) {
  auto first = StartEcho();
  ASSERT_TRUE(first);
  std::string error;
  // The path holds a socket as in the test before, but this one has a listener, so the second
  // start must fail without removing it.
  EXPECT_FALSE(StartEcho(&error));
  EXPECT_NE(error.find("listens"), std::string::npos) << error;
  AutomationClient client;
  ASSERT_TRUE(client.Connect(path_, Millis(5000)));
  EXPECT_TRUE(client.RoundTrip("tree", Millis(5000))) << "the first server keeps its socket";
}

TEST_F(AutomationServerTest, LeavesASocketAloneThatIsNoLongerItsOwn) {
  auto server = StartEcho();
  ASSERT_TRUE(server);
  // Somebody else replaces the path while the server runs: stop must not remove theirs.
  std::filesystem::remove(path_);
  { std::ofstream(path_) << "theirs"; }
  // The name alone does not tell the server what to remove: path_ still exists, but it is no
  // longer the socket the server made.
  server->Stop();
  EXPECT_TRUE(std::filesystem::exists(path_));
}

TEST_F(AutomationServerTest, RefusesPathsThatCannotBeSockets) {
  std::string error;
  EXPECT_FALSE(AutomationServer::Start("", Echo, &error));
  EXPECT_FALSE(error.empty());
  // 200 characters exceed what sun_path can hold, and a shortened name would be a different path.
  EXPECT_FALSE(AutomationServer::Start(dir_ + "/" + std::string(200, 'n'), Echo, &error));
  EXPECT_NE(error.find("too long"), std::string::npos) << error;
  EXPECT_FALSE(AutomationServer::Start(dir_ + "/missing/dir/sock", Echo, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace korvane::pm
