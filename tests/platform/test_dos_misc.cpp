// Plain file access, program types, the exit list, beep and sleep.
#include "dos_test_support.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>

using dostest::Exists;
using dostest::ReadFile;
using dostest::ScratchDrive;
using dostest::WriteFile;

namespace {

// Creating and replacing are both allowed here, so DosOpen succeeds whether or not the file is
// there, and the action it hands back tells which happened: FILE_CREATED or FILE_TRUNCATED.
constexpr ULONG kCreateOrReplace = OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS;
constexpr ULONG kOpenExisting = OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS;

TEST_F(ScratchDrive, OpenReadWriteAsTheArchiverCodeDoes) {
  HFILE file;
  ULONG action = 0, done = 0;
  ASSERT_EQ(DosOpen("KXAdd.Cmd", &file, &action, 0, FILE_NORMAL, kCreateOrReplace,
                    OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr),
            NO_ERROR);
  EXPECT_EQ(action, ULONG(FILE_CREATED));
  ASSERT_EQ(DosWrite(file, "zip -r a.zip x\n", 15, &done), NO_ERROR);
  EXPECT_EQ(done, 15u);
  ASSERT_EQ(DosClose(file), NO_ERROR);
  EXPECT_EQ(ReadFile(Host("KXAdd.Cmd")), "zip -r a.zip x\n");

  // The same file under another case. It must be found and replaced, not joined by a second file,
  // and it keeps the spelling it was created with.
  ASSERT_EQ(DosOpen("kxadd.cmd", &file, &action, 0, FILE_NORMAL, kCreateOrReplace,
                    OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr),
            NO_ERROR);
  EXPECT_EQ(action, ULONG(FILE_TRUNCATED));
  ASSERT_EQ(DosWrite(file, "second", 6, &done), NO_ERROR);
  ASSERT_EQ(DosClose(file), NO_ERROR);
  // Comparing the whole content proves the truncation: writing six bytes over the old fifteen
  // without it would leave "second a.zip x\n".
  EXPECT_EQ(ReadFile(Host("KXAdd.Cmd")), "second");
  EXPECT_FALSE(Exists(Host("kxadd.cmd")));

  // One byte less than the file's six, so the first read fills the buffer and the next gets the
  // single byte left. A short read at the end of the file is still NO_ERROR; only the count shows
  // it.
  BYTE head[5];
  ASSERT_EQ(
      DosOpen("KXADD.CMD", &file, &action, 0, FILE_NORMAL, kOpenExisting,
              OPEN_FLAGS_FAIL_ON_ERROR | OPEN_SHARE_DENYWRITE | OPEN_ACCESS_READONLY, nullptr),
      NO_ERROR);
  EXPECT_EQ(action, ULONG(FILE_EXISTED));
  ASSERT_EQ(DosRead(file, head, sizeof head, &done), NO_ERROR);
  EXPECT_EQ(done, 5u);
  EXPECT_EQ(std::memcmp(head, "secon", 5), 0);
  ASSERT_EQ(DosRead(file, head, sizeof head, &done), NO_ERROR);
  EXPECT_EQ(done, 1u);
  ASSERT_EQ(DosClose(file), NO_ERROR);

  EXPECT_EQ(DosOpen("missing", &file, &action, 0, FILE_NORMAL, kOpenExisting, OPEN_ACCESS_READONLY,
                    nullptr),
            ERROR_OPEN_FAILED);
  // Permission to create covers the file alone. A missing directory on the way is an error of its
  // own and is not made.
  EXPECT_EQ(DosOpen("nodir\\x", &file, &action, 0, FILE_NORMAL, kCreateOrReplace,
                    OPEN_ACCESS_READWRITE, nullptr),
            ERROR_PATH_NOT_FOUND);
}

TEST_F(ScratchDrive, ReplacingThroughALinkIsRefused) {
  WriteFile(Host("precious"), "keep");
  // The target is relative to the link's own directory, so it names the file written just above.
  // Following the link while replacing would empty that file.
  symlink("precious", Host("KXAdd.Cmd").c_str());
  HFILE file;
  ULONG action;
  EXPECT_NE(DosOpen("KXAdd.Cmd", &file, &action, 0, FILE_NORMAL, kCreateOrReplace,
                    OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr),
            NO_ERROR);
  EXPECT_EQ(ReadFile(Host("precious")), "keep");
  // Reading through a link is fine.
  ASSERT_EQ(DosOpen("KXAdd.Cmd", &file, &action, 0, FILE_NORMAL, kOpenExisting,
                    OPEN_ACCESS_READONLY, nullptr),
            NO_ERROR);
  DosClose(file);
}

struct TypeCase {
  const char* name;
  std::string content;
  mode_t mode;
  APIRET rc;
  ULONG flags;
};

// Each case writes a small file and asks for its type. run.cmd and run.bat hold the same text, so
// only the extension separates them; kvscript and noexec start with the same #! line but differ in
// the execute permission.
TEST_F(ScratchDrive, ProgramTypesFromTheFilesFirstBytes) {
  std::string mz(0x40, '\0');
  mz[0] = 'M';
  mz[1] = 'Z';
  std::string pe = mz;
  // The four bytes at 0x3C give the offset of the newer header, low byte first. The other three
  // are zero, so this points to 0x40, the length of mz, which is where the signature is appended.
  pe[0x3C] = 0x40;
  pe += "PE";
  // Appended by count because a literal with NULs in it would be cut at the first one.
  pe += std::string(2, '\0');
  std::string lx = mz;
  lx[0x3C] = 0x40;
  lx += "LX";
  const TypeCase cases[] = {
      {"tool.exe", mz, 0644, NO_ERROR, FAPPTYP_DOS},
      {"win.exe", pe, 0644, NO_ERROR, FAPPTYP_DOS | FAPPTYP_WINDOWS},
      {"os2.exe", lx, 0644, ERROR_BAD_EXE_FORMAT, 0},
      {"small.com", "\xb4\x09\xcd\x21", 0644, NO_ERROR, FAPPTYP_DOS},
      {"kvscript", "#!/bin/sh\necho hi\n", 0755, NO_ERROR,
       FAPPTYP_WINDOWCOMPAT | FAPPTYP_COMMANDFILE},
      {"run.cmd", "echo hi\n", 0644, NO_ERROR, FAPPTYP_WINDOWCOMPAT | FAPPTYP_COMMANDFILE},
      {"run.bat", "echo hi\n", 0644, NO_ERROR, FAPPTYP_DOS | FAPPTYP_COMMANDFILE},
      {"notes.txt", "just text", 0644, ERROR_BAD_EXE_FORMAT, 0},
      {"noexec", "#!/bin/sh\n", 0644, ERROR_BAD_EXE_FORMAT, 0},
  };
  for (const TypeCase& c : cases) {
    WriteFile(Host(c.name), c.content);
    chmod(Host(c.name).c_str(), c.mode);
    // A value no case expects, so a query that succeeds without setting the flags fails the
    // comparison.
    ULONG flags = 0xFFFF;
    // Written as a path: a bare name without .exe or .com is looked for on PATH only.
    const std::string written = std::string(".\\") + c.name;
    EXPECT_EQ(DosQueryAppType(written.c_str(), &flags), c.rc) << c.name;
    if (c.rc == NO_ERROR) {
      EXPECT_EQ(flags, c.flags) << c.name;
    }
  }
  ULONG flags = 0;
  EXPECT_EQ(DosQueryAppType("missing.exe", &flags), ERROR_FILE_NOT_FOUND);
  // The starter never runs a bare name from the current directory, so the query does not
  // find one there either.
  EXPECT_EQ(DosQueryAppType("kvscript", &flags), ERROR_FILE_NOT_FOUND);
  // The loop left notes.txt in the current directory, and as ".\notes.txt" it gave
  // ERROR_BAD_EXE_FORMAT. The different code here shows that the bare name was not looked up there
  // at all.
  EXPECT_EQ(DosQueryAppType("notes.txt", &flags), ERROR_FILE_NOT_FOUND);
  // A host program: a text program, found on PATH as "ls" or "ls.exe".
  ASSERT_EQ(korvane::platform::QueryAppTypeOfHostPath("/bin/ls", flags), NO_ERROR);
  EXPECT_EQ(flags & 0xF, ULONG(FAPPTYP_WINDOWCOMPAT));
  EXPECT_EQ(DosQueryAppType("ls.exe", &flags), NO_ERROR);
  EXPECT_EQ(flags & 0xF, ULONG(FAPPTYP_WINDOWCOMPAT));
}

// A pipe or a device is never opened to look at its first bytes: opening a pipe without a
// writer would never return. The query runs in a child that is killed if it hangs.
TEST_F(ScratchDrive, ProgramTypeOfAPipeAnswersAtOnce) {
  ASSERT_EQ(mkfifo(Host("pipe.exe").c_str(), 0755), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    ULONG flags = 0;
    APIRET rc = DosQueryAppType("pipe.exe", &flags);
    (void)!write(fds[1], &rc, sizeof rc);
    // Leaves without running the exit handlers and destructors the child inherited from the test
    // process.
    _exit(0);
  }
  // With the parent's copy of the write end closed, a child that dies without answering ends the
  // pipe: poll wakes, read returns 0 and answered turns false instead of waiting out the 20
  // seconds.
  close(fds[1]);
  struct pollfd wait = {fds[0], POLLIN, 0};
  bool answered = poll(&wait, 1, 20000) == 1;
  APIRET rc = NO_ERROR;
  if (answered) answered = read(fds[0], &rc, sizeof rc) == sizeof rc;
  // Must come before waitpid, which would otherwise wait forever for a hung child.
  if (!answered) kill(child, SIGKILL);
  close(fds[0]);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(answered) << "DosQueryAppType hung on a pipe";
  EXPECT_EQ(rc, ERROR_BAD_EXE_FORMAT);
}

TEST_F(ScratchDrive, GraphicalProgramWhenOneIsInstalled) {
  for (const char* candidate : {"/usr/bin/xdotool", "/usr/bin/Xvfb", "/usr/bin/xterm"}) {
    if (access(candidate, X_OK) != 0) continue;
    ULONG flags = 0;
    ASSERT_EQ(korvane::platform::QueryAppTypeOfHostPath(candidate, flags), NO_ERROR);
    EXPECT_EQ(flags & 0xF, ULONG(FAPPTYP_WINDOWAPI)) << candidate;
    return;
  }
  GTEST_SKIP() << "no graphical program installed";
}

// Handlers receive only a ULONG, so the pipe reaches them through this global. It is set in the
// forked child only and stays -1 in the test process.
int exitPipe = -1;
void FirstHandler(ULONG) {
  (void)!write(exitPipe, "1", 1);
  // Tells the list that this handler is finished. SecondHandler simply returns instead, and the
  // tests expect the exit to complete either way.
  DosExitList(EXLST_EXIT, nullptr);
}
void SecondHandler(ULONG) { (void)!write(exitPipe, "2", 1); }
void RemovedHandler(ULONG) { (void)!write(exitPipe, "X", 1); }

// The order code sits in the second byte of the first argument. The handler with 0x20 is added
// before the one with 0x10, so "12" can only come from sorting by that code, not from the order of
// adding.
TEST(ExitList, HandlersRunAtExitInTheirOrder) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    exitPipe = fds[1];
    DosExitList(EXLST_ADD | (0x20 << 8), SecondHandler);
    DosExitList(EXLST_ADD | (0x10 << 8), FirstHandler);
    DosExitList(EXLST_ADD, RemovedHandler);
    DosExitList(EXLST_REMOVE, RemovedHandler);
    std::exit(0);
  }
  close(fds[1]);
  char text[8] = {};
  // Zeroed, and the loop reads at most seven bytes, so the text stays terminated. The loop ends
  // when the child's exit closes the last write end.
  ssize_t got = 0, n;
  while ((n = read(fds[0], text + got, sizeof text - 1 - got)) > 0) got += n;
  close(fds[0]);
  int status;
  waitpid(child, &status, 0);
  EXPECT_STREQ(text, "12");
  // These run in the test process itself, so both are calls that must be refused and leave no
  // handler behind.
  EXPECT_EQ(DosExitList(EXLST_ADD, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosExitList(9, SecondHandler), ERROR_INVALID_PARAMETER);
}

// State a thread keeps for itself, as the window system keeps a thread's queue and windows.
bool threadStateGone = false;
struct ThreadState {
  int uses = 0;
  // Runs when the thread's state is destroyed and records that moment twice: in the flag for
  // StateHandler and as a "T" in the pipe.
  ~ThreadState() {
    threadStateGone = true;
    (void)!write(exitPipe, "T", 1);
  }
};
thread_local ThreadState threadState;
void StateHandler(ULONG) { (void)!write(exitPipe, threadStateGone ? "D" : "A", 1); }

TEST(ExitList, HandlersRunBeforeTheMainThreadLosesItsState) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    exitPipe = fds[1];
    // Using the object makes sure it is constructed in this thread, and so that its destructor
    // runs at exit.
    ++threadState.uses;
    DosExitList(EXLST_ADD, StateHandler);
    // std::exit destroys the calling thread's thread_local objects before it runs atexit handlers,
    // so a list run from an ordinary atexit handler would come too late.
    std::exit(0);
  }
  close(fds[1]);
  char text[8] = {};
  ssize_t got = 0, n;
  while ((n = read(fds[0], text + got, sizeof text - 1 - got)) > 0) got += n;
  close(fds[0]);
  int status;
  waitpid(child, &status, 0);
  // "A" from the handler while the state was alive, then "T" from the destructor. The wrong order
  // would read "TD".
  EXPECT_STREQ(text, "AT");
}

TEST(BeepAndSleep, AnswerAndReturn) {
  EXPECT_EQ(DosBeep(60, 1), NO_ERROR);
  EXPECT_EQ(DosBeep(10, 1), ERROR_INVALID_FREQUENCY);
  EXPECT_EQ(DosSleep(0), NO_ERROR);
  EXPECT_EQ(DosSleep(1), NO_ERROR);
}

}  // namespace
