// What the benchmarks share: a clock, medians, test files, running a peer command, the resident
// memory.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace korvane::bench {

// Seconds on the steady clock.
inline double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The middle of the rounds (for an even count, halfway between the two middle ones); 0 for none.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A file of `mib` MiB of pseudo-random words (the same for every run), written through to the
// disk so that writing it back does not fall into a timed round.
inline void MakeFile(const std::string& path, size_t mib) {
  int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  std::vector<unsigned> block(1 << 18);
  unsigned value = 12345;
  for (size_t m = 0; m < mib; ++m) {
    for (unsigned& word : block) word = value = value * 1103515245u + 12345u;
    if (write(fd, block.data(), block.size() * sizeof(unsigned)) < 0) break;
  }
  fsync(fd);
  close(fd);
}

// Runs a command found on PATH; true when it ends with status 0.
inline bool Run(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  int status;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// This process's resident memory in KiB.
inline long ResidentKiB() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace korvane::bench
