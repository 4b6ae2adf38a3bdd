/*
 * Tests FetchText and FetchFile against a LocalHttpServer whose routes serve fixed bodies,
 * redirects, errors, and bodies that are cut short, slow or stalled, and against a TlsServer for
 * https. The checks cover each result code, the text or file left behind, the order of progress
 * values and the headers the server received.
 */
#include "update/HttpFetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "LocalHttpServer.h"
#include "TlsServer.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using namespace update_test;
namespace fs = std::filesystem;

std::string Pattern(size_t size) {
  std::string text(size, '\0');
  // Letters vary with both i and i/26: position 0 is 'a' but position 26 is 'b', so a chunk that
  // is shifted or repeated changes the content.
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return text;
}

std::map<std::string, Route> Routes() {
  std::map<std::string, Route> routes = {
      {"/version", Body("1.0.6")},     {"/moved", Redirect("/version")},   {"/loop", Redirect("/loop")},
      {"/error", Status(500)},         {"/package", Body(Pattern(50000))}, {"/unsized", Body(Pattern(50000))},
      {"/midway", Body(Pattern(100000))}, {"/slow", Body(Pattern(100))},   {"/stall", Body("x")},
  };
  routes["/unsized"].announceLength = false;
  routes["/midway"].sendBytes = 20000;
  routes["/slow"].byteDelay = 200ms;
  // The stall lasts far longer than any wait in these tests, so only cancellation can end that
  // fetch.
  routes["/stall"].stallAfterHeaders = 120s;
  return routes;
}

class HttpFetchTest : public ::testing::Test {
 protected:
  TempDir m_dir;
  LocalHttpServer m_server{Routes()};
  // Stays true for the fixture's whole life, so fetches given it are never cancelled.
  std::atomic<bool> m_run{true};
};

TEST_F(HttpFetchTest, FetchText_GivesTheBodyOfTheFinalAnswer) {
  struct Case {
    std::string url;
    int result;
    std::string text;
  };
  const Case cases[] = {
      {m_server.Url("/version"), kFetchComplete, "1.0.6"},
      {m_server.Url("/moved"), kFetchComplete, "1.0.6"},
      {m_server.Url("/missing"), kFetchFailed, ""},
      {m_server.Url("/error"), kFetchFailed, ""},
      {m_server.Url("/loop"), kFetchFailed, ""},     // more than five redirects
      {"http://127.0.0.1:1/version", kFetchFailed, ""},  // nobody listening
      {"file:///etc/hostname", kFetchFailed, ""},
  };
  for (const Case& c : cases) {
    // Starting from "old" shows that a failed fetch empties the text rather than leaving it as it
    // was.
    std::string text = "old";
    EXPECT_EQ(FetchText(c.url, text, m_run), c.result) << c.url;
    EXPECT_EQ(text, c.text) << c.url;
  }
  // The last request to /version, which the redirect case also ends at.
  const std::string request = m_server.LastRequest("/version");
  EXPECT_NE(request.find("User-Agent: IIC2.0/PC 5.5.0000\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("Accept: */*\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("Cache-Control: no-cache\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("Pragma: no-cache\r\n"), std::string::npos) << request;
}

TEST_F(HttpFetchTest, FetchFile_WritesTheBodyAndReportsRisingProgress) {
  for (const bool announced : {true, false}) {
    SCOPED_TRACE(announced ? "with Content-Length" : "without Content-Length");
    const std::string target = m_dir.File(announced ? "announced.bin" : "unannounced.bin");
    std::vector<int> progress;
    const auto record = [&](int percent) { progress.push_back(percent); };
    const int result = FetchFile(m_server.Url(announced ? "/package" : "/unsized"), target, record, m_run);
    ASSERT_EQ(result, kFetchComplete);
    EXPECT_EQ(ReadWholeFile(target), Pattern(50000));
    // No ".part" file may remain beside the finished target.
    EXPECT_FALSE(fs::exists(target + ".part"));
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << testing::PrintToString(progress);
    // Sorted with no two neighbours equal means every report is higher than the one before.
    EXPECT_EQ(std::adjacent_find(progress.begin(), progress.end()), progress.end()) << "a value repeated";
    if (announced) {
      EXPECT_EQ(progress.front(), 2);
      EXPECT_EQ(progress.back(), 100);
      EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](int p) { return p > 10 && p < 100; }));
    } else {
      // Nothing to divide by: the stage values only.
      EXPECT_EQ(progress, (std::vector<int>{2, 8, 10, 100}));
    }
  }
}

TEST_F(HttpFetchTest, FetchFile_FailedOrCancelled_LeavesNoFileAtAll) {
  struct Case {
    const char* path;
    int result;
    bool cancel;
  };
  const Case cases[] = {
      {"/midway", kFetchFailed, false},  // 20000 of 100000 bytes, then the connection closes
      {"/missing", kFetchFailed, false},
      {"/slow", kFetchCancelled, true},   // a byte every 200 ms
      {"/stall", kFetchCancelled, true},  // nothing at all after the headers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The target already holds an old package, and the empty-folder check below shows that a
    // failed fetch removes it too.
    const std::string target = m_dir.Write("package.zip", "an old package");
    std::atomic<bool> run{true}, answered{false};
    std::thread owner;
    if (c.cancel) {
      // Cleared once the server has answered, so it is the waiting for the
      // body that has to notice.
      owner = std::thread([&] {
        WaitUntil([&] { return answered.load(); });
        run = false;
      });
    }
    // 8 is the value reported once the server has answered, as the stage values 2, 8, 10, 100
    // show.
    auto progress = [&](int percent) { answered = answered || percent >= 8; };
    EXPECT_EQ(FetchFile(m_server.Url(c.path), target, progress, run), c.result);
    // Joined before the loop goes on, because the thread uses this iteration's locals.
    if (owner.joinable()) owner.join();
    // The message is built only when the check fails, and then the folder has an entry to name.
    EXPECT_TRUE(fs::is_empty(m_dir.Path())) << "left: " << fs::directory_iterator(m_dir.Path())->path();
  }
}

class HttpsFetchTest : public HttpFetchTest {
 protected:
  void SetUp() override {
    m_tls = std::make_unique<TlsServer>(m_tlsDir, m_server.Url("/version"));
    // A port of 0 means the https server did not start, so the test is skipped and its log shown.
    if (m_tls->Port() == 0) GTEST_SKIP() << "no https server (openssl and python3 needed): " << m_tls->Log();
    m_trusted.caFile = m_tls->Certificate();
  }

  TempDir m_tlsDir;
  std::unique_ptr<TlsServer> m_tls;
  FetchOptions m_trusted;
};

TEST_F(HttpsFetchTest, AnUntrustedCertificateIsRefused) {
  std::string text;
  // The default options do not trust the server's own certificate.
  EXPECT_EQ(FetchText(m_tls->Url("/version"), text, m_run), kFetchFailed);
  // The same server, its certificate trusted: only the trust made the difference.
  EXPECT_EQ(FetchText(m_tls->Url("/version"), text, m_run, m_trusted), kFetchComplete);
  EXPECT_EQ(text, "1.0.6");
}

TEST_F(HttpsFetchTest, ARedirectFromHttpsToHttpIsNotFollowed) {
  std::string text;
  EXPECT_EQ(FetchText(m_tls->Url("/to-http"), text, m_run, m_trusted), kFetchFailed);
  const std::string target = m_dir.File("package.zip");
  EXPECT_EQ(FetchFile(m_tls->Url("/to-http"), target, {}, m_run, m_trusted), kFetchFailed);
  // No request reached the plain server, so the redirect to http was not followed.
  EXPECT_EQ(m_server.Requests("/version"), 0);
  // FetchFile, given no progress callback, leaves no file either.
  EXPECT_TRUE(fs::is_empty(m_dir.Path()));
}

}  // namespace
