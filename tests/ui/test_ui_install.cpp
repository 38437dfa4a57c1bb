// An installed copy: installed with cmake --install into a scratch prefix that is then made
// read-only, started by users who never ran it. Each gets a settings folder of their own,
// created on first start, saves the window placement there, and nothing in the prefix changes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/ui/test_ui_main_harness.h"

namespace {

using namespace korvane::uitest;

int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

TEST(InstalledCopy, EachUserKeepsSettingsInTheirConfigFolderAndThePrefixStaysAsInstalled) {
  MainWindow first, second;
  ASSERT_TRUE(first.program.Prepare() && second.program.Prepare());
  const std::string prefix = first.program.ScratchDir() + "/prefix";
  ASSERT_EQ(Shell(std::string(KORVANE_CMAKE) + " --install " + Quoted(KORVANE_BUILD_DIR) +
                  " --prefix " + Quoted(prefix)),
            0);
  ASSERT_TRUE(fs::exists(prefix + "/share/korvane/Korvex.Inf"));
  ASSERT_EQ(Shell("chmod -R a-w " + Quoted(prefix)), 0);
  const auto before = Snapshot(prefix);

  // The first user names their folder with XDG_CONFIG_HOME, the second has only a HOME.
  const std::string firstConfig = first.program.ScratchDir() + "/config";
  const std::string secondHome = second.program.ScratchDir() + "/user";
  fs::create_directories(secondHome);
  StartSettings settings;
  settings.autoRead = false;
  settings.installedProgram = prefix + "/bin/korvane";
  settings.env = {{"XDG_CONFIG_HOME", firstConfig}, {"HOME", first.program.ScratchDir() + "/user"}};
  ASSERT_TRUE(first.Start(settings)) << first.error << "\n" << first.program.Log();
  const std::string firstIni = firstConfig + "/korvane/Korvex.ini";
  EXPECT_TRUE(fs::is_directory(firstConfig + "/korvane")) << "made on first start";
  ASSERT_TRUE(first.MenuCommand("~Korvane", "~Save window config")) << first.error;
  ASSERT_TRUE(first.ui().WaitIdle(10000));
  const std::string saved = ReadFile(firstIni);
  EXPECT_NE(saved.find("\nCX="), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nPOSX="), std::string::npos) << saved;

  settings.env = {{"XDG_CONFIG_HOME", ""}, {"HOME", secondHome}};
  ASSERT_TRUE(second.Start(settings)) << second.error << "\n" << second.program.Log();
  const std::string secondIni = secondHome + "/.config/korvane/Korvex.ini";
  EXPECT_TRUE(fs::exists(secondIni));
  EXPECT_EQ(ReadFile(secondIni).find("CX="), std::string::npos)
      << "the second user starts with the defaults, not with the first user's placement";
  EXPECT_EQ(ReadFile(firstIni), saved);

  EXPECT_TRUE(first.program.Stop().has_value());
  EXPECT_TRUE(second.program.Stop().has_value());
  EXPECT_EQ(Snapshot(prefix), before) << "nothing is written into the prefix";
  Shell("chmod -R u+w " + Quoted(prefix));
}
