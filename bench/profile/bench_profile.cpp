// Loads profiles of 100,000 and 400,000 keys and compares the time with awk reading the same
// file into an associative table, the two alternating, medians of the rounds.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/bench_common.h"
#include "platform/profilefile.h"

namespace {

using namespace korvane::bench;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A settings file as a person might keep it: one application, numbered keys, a comment now and
// then.
std::string MakeProfile(const std::string& dir, int keys) {
  std::string path = dir + "/profile-" + std::to_string(keys) + ".ini";
  // The stream is closed when the function returns, so the whole file is written before anything
  // reads it.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "[Korvex]\n";
  for (int i = 0; i < keys; ++i) {
    if (i % 1000 == 0) out << "; block " << i / 1000 << "\n";
    out << "UserFunc." << i << ".CmdLine=c:\\tools\\run.exe %s " << i << "\n";
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_profile SCRATCH_DIR [ROUNDS]\n");
    return 2;
  }
  const std::string dir = argv[1];
  // At least five rounds are run, even when the argument is smaller or not a number; the default
  // is seven.
  const int rounds = std::max(5, argc > 2 ? std::atoi(argv[2]) : 7);
  bool met = true;
  for (int keys : {100000, 400000}) {
    const std::string path = MakeProfile(dir, keys);
    // Splitting at the equals sign leaves the section header and the block comments with one
    // field, so NF > 1 skips them. An empty table makes awk exit with 1, which is caught below.
    const std::string peer =
        "awk -F= 'NF > 1 { t[$1] = $2 } END { if (length(t) == 0) exit 1 }' '" + path + "'";
    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
      auto start = std::chrono::steady_clock::now();
      // A fresh object each round, so no load finds keys from the one before. The key count is
      // checked inside the timed span.
      korvane::platform::ProfileFile profile;
      if (profile.Load(path) != 0 || profile.Keys("Korvex").size() != static_cast<size_t>(keys)) {
        std::fprintf(stderr, "bench_profile: %s did not load whole\n", path.c_str());
        return 1;
      }
      ours.push_back(Seconds(start));
      start = std::chrono::steady_clock::now();
      // This time includes starting the shell and awk.
      int status = std::system(peer.c_str());
      theirs.push_back(Seconds(start));
      if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_profile: awk failed\n");
        return 1;
      }
    }
    const double a = Median(ours), b = Median(theirs);
    std::printf("profile: %d keys: load %.3f s, awk %.3f s, ratio %.2f (median of %d rounds)\n",
                keys, a, b, a / b, rounds);
    // Only the 100,000 key median decides the exit status, and exactly 0.2 s already misses; the
    // larger profile is just reported.
    if (keys == 100000 && a >= 0.2) met = false;
  }
  std::printf("profile: 100,000 keys under 0.2 s: %s\n", met ? "yes" : "NO");
  return met ? 0 : 1;
}
