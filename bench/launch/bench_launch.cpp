// Measures what starting a program costs the file manager: StartProgram (the type query and the
// starter) until WM_APPTERMINATENOTIFY reaches the notify window, against posix_spawn of the same
// program followed by waitpid. Rounds alternate between the two; the medians are compared.
//
//   bench_launch DRIVE_DIRECTORY [PROGRAM] [ROUNDS] [STARTS_PER_ROUND]
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/bench_common.h"
#include "launch/startprogram.h"
#include "pm/pm.h"
#include "programstate/globals.h"

namespace {

using namespace korvane::bench;

MRESULT NotifyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// One start through the launcher and the wait for its end notification.
bool StartThroughLauncher(HAB hab, const std::string& program) {
  if (StartProgram(program.c_str(), "", 0, 0, 0) != 0) return false;
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, mainClient, WM_APPTERMINATENOTIFY, WM_APPTERMINATENOTIFY))
    if (qmsg.msg == WM_APPTERMINATENOTIFY) return true;
  return false;
}

bool SpawnAndWait(const std::string& program) {
  char* args[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args, environ) != 0) return false;
  int status;
  return waitpid(pid, &status, 0) == pid;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_launch DRIVE_DIRECTORY [PROGRAM] [ROUNDS] [STARTS]\n");
    return 2;
  }
  // A scratch drive only; the program is named by its host path.
  setenv("KORVANE_DRIVES", (std::string("C=") + argv[1]).c_str(), 1);
  setenv("KORVANE_BACKEND", "headless", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const std::string program = argc > 2 ? argv[2] : "/bin/true";
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
  const int starts = argc > 4 ? std::atoi(argv[4]) : 50;

  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "BenchNotify", NotifyProc, 0, 0);
  mainClient = WinCreateWindow(HWND_OBJECT, "BenchNotify", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP,
                               1, nullptr, nullptr);
  if (mainClient == NULLHANDLE) return 1;

  std::vector<double> launcher, spawn;
  for (int round = 0; round < rounds; ++round) {
    double start = Now();
    for (int i = 0; i < starts; ++i)
      if (!SpawnAndWait(program)) return 1;
    spawn.push_back((Now() - start) / starts);
    start = Now();
    for (int i = 0; i < starts; ++i)
      if (!StartThroughLauncher(hab, program)) {
        std::fprintf(stderr, "the launcher could not start %s\n", program.c_str());
        return 1;
      }
    launcher.push_back((Now() - start) / starts);
  }
  const double l = Median(launcher) * 1000, s = Median(spawn) * 1000;
  std::printf("launch: %s, %d rounds of %d starts, medians per start\n", program.c_str(), rounds,
              starts);
  std::printf("  StartProgram until WM_APPTERMINATENOTIFY  %8.3f ms\n", l);
  std::printf("  posix_spawn + waitpid                     %8.3f ms\n", s);
  std::printf("  difference %.3f ms (goal: under 20 ms), ratio %.2f\n", l - s, l / s);
  return l - s < 20 ? 0 : 1;
}
