/*
 * Tests that shell::ShellExecute passes an "open" address to the first xdg-open on PATH, returns
 * without waiting for it, and reports the shell's error codes otherwise. The fixture makes a
 * folder named after the process id for each test and puts it on PATH. TearDown restores the saved
 * PATH and deletes the folder, so no opener outlives its test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/shell/Shell.h"
#include "tests/support/OpenerRecord.h"

namespace fs = std::filesystem;

namespace {

// Puts a folder of our own in front of PATH for the length of a test, so the opener found is ours.
class ShellTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("shell_test_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    // Saved so TearDown can put PATH back after a test has narrowed it to our folder.
    oldPath_ = std::getenv("PATH");
  }
  void TearDown() override {
    ::setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(folder_);
  }

  // With only our folder on PATH, no opener there means no opener at all, whatever the system has
  // installed.
  void UseOnlyOurFolder() { ::setenv("PATH", folder_.c_str(), 1); }
  void UseOurFolderFirst() { ::setenv("PATH", (folder_.string() + ":" + oldPath_).c_str(), 1); }

  void WriteOpener(const std::string& body, fs::perms perms) {
    const fs::path opener = folder_ / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\n" << body;
    // owner_all makes the script runnable. Leaving out the execute bit gives an opener that exists
    // but cannot run.
    fs::permissions(opener, perms);
  }

  fs::path folder_;
  std::string oldPath_;
};

TEST_F(ShellTest, OpenHandsTheAddressToTheOpenerAndReportsSuccess) {
  const fs::path record = folder_ / "opened";
  WriteOpener(testopener::RecordingScript(record), fs::perms::owner_all);
  UseOurFolderFirst();
  const std::u16string address = u"http://localhost:8077?RefreshTime=20250201090507";
  EXPECT_GT(shell::ShellExecute(u"open", address), 32);
  // The address reaches the opener unchanged, query string included.
  EXPECT_EQ(testopener::WaitForRecord(record), "http://localhost:8077?RefreshTime=20250201090507");
}

TEST_F(ShellTest, OpenDoesNotWaitForTheProgramItStarts) {
  WriteOpener("sleep 30\n", fs::perms::owner_all);
  UseOurFolderFirst();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_GT(shell::ShellExecute(u"open", u"http://localhost:1"), 32);
  // The opener sleeps 30 seconds, so a return within 10 seconds shows the call did not wait for it
  // to exit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(ShellTest, FailuresGiveTheShellsCodes) {
  UseOnlyOurFolder();
  EXPECT_EQ(shell::ShellExecute(u"open", u"http://localhost:1"), shell::SE_ERR_FNF);

  // An opener that cannot be run counts as no opener at all.
  WriteOpener("exit 0\n", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(shell::ShellExecute(u"open", u"http://localhost:1"), shell::SE_ERR_FNF);

  // A verb other than "open" gets SE_ERR_NOASSOC rather than SE_ERR_FNF.
  EXPECT_EQ(shell::ShellExecute(u"print", u"http://localhost:1"), shell::SE_ERR_NOASSOC);
}

}  // namespace
