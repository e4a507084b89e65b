// The runtime and the served files over a real connection: gzip for a client that accepts it, an
// entity tag, and 304 for a client that holds the same bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/web/server/WebServer.h"
#include "tests/web/Inflate.h"
#include "tests/support/HttpClient.h"

namespace {

namespace fs = std::filesystem;
using testhttp::Client;
using testhttp::http::field;

std::string Script() {
  std::string text;
  for (int i = 0; text.size() < 30000; ++i) text += "function f" + std::to_string(i) + "() { return " + std::to_string(i) + "; }\n";
  return text;
}

// A server with no application, serving a folder of a script, a small style and a JPEG.
class HttpCacheTest : public testing::Test {
protected:
  HttpCacheTest()
      : folder_(fs::temp_directory_path() / ("http-cache-" + std::to_string(::getpid()))),
        server_(u"Test", {}, {}, web::StaticFiles(MakeFolder(folder_)), {}, "Test server", testhttp::kRoomyDescriptorBudget) {
    server_.Listen(0);
    server_.Start(2);
  }
  ~HttpCacheTest() override {
    server_.Stop();
    server_.EndSessions();
    fs::remove_all(folder_);
  }

  static fs::path MakeFolder(const fs::path& folder) {
    fs::create_directories(folder);
    std::ofstream(folder / "app.js") << Script();
    std::ofstream(folder / "small.css") << "p { color: red; }";
    std::ofstream(folder / "photo.jpg") << std::string(5000, 'J');
    return folder;
  }

  // GET (or HEAD) with the given extra header lines.
  testhttp::Reply Get(Client& client, const std::string& target, const std::string& headers, bool head = false) {
    return client.Raw((head ? "HEAD " : "GET ") + target + " HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n", head);
  }

  fs::path folder_;
  web::WebServer server_;
};

// Compressed when asked for, revalidated with either form's tag, also by HEAD.
TEST_F(HttpCacheTest, TheRuntimeAndAScriptAreCompressedTaggedAndRevalidated) {
  Client client(server_.LocalPort());
  for (const char* target : {"/files/app.js", "/runtime/runtime.js", "/runtime/runtime.css"}) {
    const auto plain = Get(client, target, "");
    const auto gzip = Get(client, target, "Accept-Encoding: gzip, deflate, br\r\n");
    ASSERT_EQ(plain.status, 200) << target;
    ASSERT_EQ(gzip.status, 200) << target;
    EXPECT_EQ(plain.headers[field::content_encoding], "") << target;
    EXPECT_EQ(gzip.headers[field::content_encoding], "gzip") << target;
    EXPECT_LT(gzip.body.size(), plain.body.size()) << target;
    EXPECT_EQ(testgzip::Gunzip(gzip.body).value_or("?"), plain.body) << target;
    if (std::string(target) == "/files/app.js") {
      EXPECT_EQ(plain.body, Script());
    }
    for (const auto* answer : {&plain, &gzip}) {
      EXPECT_EQ(answer->headers[field::vary], "Accept-Encoding") << target;
      EXPECT_EQ(answer->headers[field::cache_control], "no-cache") << target;
      EXPECT_FALSE(answer->headers[field::etag].empty()) << target;
    }
    for (const auto* answer : {&plain, &gzip})
      for (const bool head : {false, true}) {
        const std::string tag(answer->headers[field::etag]);
        const auto again = Get(client, target, "Accept-Encoding: gzip\r\nIf-None-Match: " + tag + "\r\n", head);
        EXPECT_EQ(again.status, 304) << target << tag;
        EXPECT_EQ(again.body, "") << target;
        EXPECT_EQ(again.headers[field::etag], gzip.headers[field::etag]) << target;
        EXPECT_EQ(again.headers[field::content_length], "") << target;
      }
    EXPECT_EQ(Get(client, target, "If-None-Match: \"something else\"\r\n").status, 200) << target;
    // Mended: a client that takes no gzip, sending the gzip form's tag, got 304 for a body it never had.
    for (const char* refusesGzip : {"", "Accept-Encoding: gzip;level=1;q=0\r\n"}) {
      const auto fresh = Get(client, target, std::string(refusesGzip) + "If-None-Match: " +
                                                 std::string(gzip.headers[field::etag]) + "\r\n");
      EXPECT_EQ(fresh.status, 200) << target << refusesGzip;
      EXPECT_EQ(fresh.body, plain.body) << target << refusesGzip;
    }
  }
  // The connection reads cleanly after all of it.
  EXPECT_EQ(client.Get("/nothing").status, 404);
}

TEST_F(HttpCacheTest, AJpegAndASmallFileGoAsTheyAre) {
  Client client(server_.LocalPort());
  for (const char* target : {"/files/photo.jpg", "/files/small.css"}) {
    const auto answer = Get(client, target, "Accept-Encoding: gzip\r\n");
    EXPECT_EQ(answer.status, 200) << target;
    EXPECT_EQ(answer.headers[field::content_encoding], "") << target;
    EXPECT_FALSE(answer.headers[field::etag].empty()) << target;
  }
  EXPECT_EQ(Get(client, "/files/photo.jpg", "").body, std::string(5000, 'J'));
}

}  // namespace
