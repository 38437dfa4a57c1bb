// A program that only includes platform/dos.h, links korvane_platform and calls a service gets
// the drive table of KORVANE_DRIVES on first use, with no set-up call. This executable holds
// only this test so that nothing has touched the table before it.
#include "platform/dos.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

TEST(FirstUse, DriveTableComesFromTheEnvironmentWithoutSetUp) {
  char templ[] = "/tmp/kvfirst-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  std::string root = templ;
  int fd = open((root + "/Hello.TXT").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "hi", 2), 2);
  close(fd);
  ASSERT_EQ(mkdir((root + "/c").c_str(), 0755), 0);
  ASSERT_EQ(chdir(root.c_str()), 0);  // no drive ever has the checkout current
  setenv("KORVANE_DRIVES", ("C=" + root + "/c;K=" + root).c_str(), 1);

  FILESTATUS3 status;
  EXPECT_EQ(DosQueryPathInfo("K:\\hello.txt", FIL_STANDARD, &status, sizeof status), NO_ERROR);
  EXPECT_EQ(status.cbFile, 2u);
  ULONG current = 0, map = 0;
  EXPECT_EQ(DosQueryCurrentDisk(&current, &map), NO_ERROR);
  EXPECT_EQ(map, (1u << 2) | (1u << 10));

  EXPECT_EQ(current, 11u);  // K:, which holds the working directory
  (void)!chdir("/");
  nftw(root.c_str(), RemoveOne, 8, FTW_DEPTH | FTW_PHYS);
}

}  // namespace
