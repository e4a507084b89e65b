/*
 * Tests web::StaticFiles against a temporary folder tree that is rebuilt for each test. SetUp
 * writes two files to serve under files/, puts secret.txt beside that folder, and adds a symlink
 * inside files/ that points to it. One test checks bodies, media types, and that an encoded slash
 * still reaches a subfolder file. The other test feeds traversal, encoded, absolute, malformed,
 * symlinked, directory, empty and missing paths, and each one must return 404.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/web/http/StaticFiles.h"

namespace fs = std::filesystem;

namespace {

class StaticFilesTest : public testing::Test {
protected:
  void SetUp() override {
    // The process id keeps parallel test processes from sharing a folder.
    base_ = fs::temp_directory_path() / ("tessaly-static-" + std::to_string(::getpid()));
    // Clears leftovers from an earlier run that never reached TearDown.
    fs::remove_all(base_);
    fs::create_directories(base_ / "files" / "themes");
    Write(base_ / "files" / "copy.js", "function copyToClipboardSimple(t) {}");
    Write(base_ / "files" / "themes" / "human.css", ".humane {}");
    Write(base_ / "secret.txt", "SECRET");
    // The link sits inside the served folder but resolves outside it.
    fs::create_symlink(base_ / "secret.txt", base_ / "files" / "link.txt");
  }
  void TearDown() override { fs::remove_all(base_); }
  static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

  fs::path base_;
};

TEST_F(StaticFilesTest, ServesFilesOfTheFolderWithTheirMediaType) {
  web::StaticFiles files(base_ / "files");
  const auto script = files.Serve("copy.js", {});
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.JoinedBody(), "function copyToClipboardSimple(t) {}");
  EXPECT_EQ(script.contentType, "text/javascript; charset=utf-8");
  const auto theme = files.Serve("themes/human.css", {});
  EXPECT_EQ(theme.status, 200);
  EXPECT_EQ(theme.contentType, "text/css; charset=utf-8");
  EXPECT_EQ(files.Serve("themes%2Fhuman.css", {}).JoinedBody(), ".humane {}");
}

TEST_F(StaticFilesTest, NoPathLeavesTheFolderHoweverEncoded) {
  web::StaticFiles files(base_ / "files");
  const char* attempts[] = {
      "../secret.txt", "%2e%2e/secret.txt", "%2E%2E%2Fsecret.txt", "themes/../../secret.txt",
      "themes/%2e%2e/%2e%2e/secret.txt", "..%5csecret.txt", "%5c..%5csecret.txt", "/etc/passwd",
      "%2fetc%2fpasswd", "./copy.js", "themes//human.css", "copy.js%00.png", "%", "%2", "%zz",
      "link.txt", "themes", "", "missing.js",
  };
  for (const char* attempt : attempts) {
    const auto response = files.Serve(attempt, {});
    EXPECT_EQ(response.status, 404) << attempt;
    // The body must also not contain the secret, so a 404 that still carries the file's contents
    // fails.
    EXPECT_EQ(response.JoinedBody().find("SECRET"), std::string::npos) << attempt;
  }
}

}  // namespace
