// Answers in gzip: pieces compressed on their own and joined, what is shared compressed once, and
// the static content's validators. zlib's inflate judges every compressed answer.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <thread>

#include "platform/web/session/CurrentSession.h"
#include "platform/web/controls/Form.h"
#include "platform/web/session/Event.h"
#include "platform/web/http/Gzip.h"
#include "platform/web/controls/ItemSource.h"
#include "platform/web/controls/ListBox.h"
#include "platform/web/page/PageRenderer.h"
#include "platform/web/session/Session.h"
#include "platform/web/http/StaticFiles.h"
#include "tests/web/Inflate.h"

namespace json = boost::json;
using namespace web;
using testgzip::Gunzip;

namespace {

std::string Random(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string text(size, '\0');
  for (char& c : text) c = static_cast<char>(random() & 0xFF);
  return text;
}

std::string Repeated(size_t size) {
  std::string text;
  while (text.size() < size) text += "ROOM " + std::to_string(text.size()) + " XXXXXXXXXXXXXXXX\r\n";
  text.resize(size);
  return text;
}

std::string Joined(const std::vector<std::shared_ptr<const std::string>>& parts) {
  std::string out;
  for (const auto& part : parts) out += *part;
  return out;
}

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = {
      "", "a", std::string(1, '\0'), Repeated(1500), Random(5000, 1), Repeated(1 << 20), Random(70000, 2) + Repeated(70000),
  };
  return texts;
}

TEST(GzipTest, EveryTextComesBackFromZlibsInflate) {
  for (const auto effort : {GzipEffort::Once, GzipEffort::PerAnswer})
    for (const auto& text : Texts()) {
      const auto back = Gunzip(Gzip(text, effort));
      ASSERT_TRUE(back.has_value()) << text.size();
      EXPECT_EQ(*back, text) << text.size();
    }
  // Repetitive text shrinks: the compressor really ran.
  EXPECT_LT(Gzip(Repeated(1 << 20), GzipEffort::PerAnswer).size(), (1u << 20) / 5);
}

// Pieces compressed on their own, in any order and number, empty ones too, join into one member
// whose trailer holds the CRC-32 and length of the whole.
TEST(GzipTest, PiecesJoinIntoOneMemberOfTheirConcatenation) {
  const std::vector<std::vector<int>> orders = {{}, {0}, {1, 2}, {3, 0, 3}, {4, 5, 6}, {6, 1, 4, 1, 5}, {5, 5}};
  std::vector<std::shared_ptr<const GzipPiece>> compressed;
  for (const auto& text : Texts()) compressed.push_back(std::make_shared<const GzipPiece>(CompressPiece(text, GzipEffort::Once)));
  for (const auto& order : orders) {
    std::vector<std::shared_ptr<const GzipPiece>> pieces;
    std::string expected;
    for (int i : order) {
      pieces.push_back(compressed[static_cast<size_t>(i)]);
      expected += Texts()[static_cast<size_t>(i)];
    }
    const auto parts = JoinGzip(pieces);
    const auto back = Gunzip(Joined(parts));
    ASSERT_TRUE(back.has_value()) << order.size();
    EXPECT_EQ(back->size(), expected.size());
    EXPECT_TRUE(*back == expected);
    // A piece is referred to where it is kept, not copied: header first, then the pieces in order.
    ASSERT_EQ(parts.size(), pieces.size() + 3);
    for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(parts[i + 1].get(), &pieces[i]->deflated);
  }
}

TEST(GzipTest, AcceptEncodingIsReadWithItsWeights) {
  const std::pair<const char*, bool> cases[] = {
      {"", false},
      {"gzip", true},
      {"gzip, deflate, br", true},
      {"deflate, br", false},
      {"GZIP", true},
      {"x-gzip", true},
      {"br;q=1.0, gzip;q=0.5", true},
      {"gzip;q=0", false},
      {"gzip; q=0.000", false},
      {"gzip;q=0.001", true},
      {"*", true},
      {"*;q=0", false},
      {"*, gzip;q=0", false},
      {"identity", false},
      {"gzipped", false},
      // Mended: the weight was read only as the first parameter.
      {"gzip;level=1;q=0", false},
      {"gzip; level=1 ; Q=0.0", false},
      {"gzip;level=1;q=0.5", true},
      {"*;level=1;q=0, br", false},
  };
  for (const auto& [header, accepts] : cases) EXPECT_EQ(AcceptsGzip(header), accepts) << header;
}

TEST(StaticContentTest, IfNoneMatchIsComparedWeakly) {
  const std::pair<const char*, bool> cases[] = {
      {"", false},
      {"\"abc\"", true},
      {"W/\"abc\"", true},
      {"\"abd\"", false},
      {"\"x\", \"abc\"", true},
      {"\"x\",W/\"abc\"", true},
      {"*", true},
      {"abc", false},
      {"\"ab", false},
      {"\"abc", false},
  };
  for (const auto& [header, names] : cases) EXPECT_EQ(NamesETag(header, "\"abc\""), names) << header;
}

HttpRequest Request(std::string acceptEncoding, std::string ifNoneMatch = {}) {
  HttpRequest request;
  request.method = "GET";
  request.acceptEncoding = std::move(acceptEncoding);
  request.ifNoneMatch = std::move(ifNoneMatch);
  return request;
}

std::string Header(const HttpResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers)
    if (key == name) return value;
  return {};
}

// Each form of a content has its tag, either tag revalidates it, and its gzip form is made once.
TEST(StaticContentTest, AnswersWithItsTagTheEncodingAskedForOr304) {
  const std::string script = Repeated(20000);
  const StaticContent content("text/javascript; charset=utf-8", script);
  const HttpResponse plain = content.Answer(Request(""));
  const HttpResponse gzip = content.Answer(Request("gzip, deflate"));
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.JoinedBody(), script);
  EXPECT_EQ(Header(plain, "Content-Encoding"), "");
  EXPECT_EQ(gzip.status, 200);
  EXPECT_EQ(Header(gzip, "Content-Encoding"), "gzip");
  EXPECT_EQ(Gunzip(gzip.JoinedBody()).value_or("?"), script);
  EXPECT_EQ(gzip.parts.at(0), content.Answer(Request("gzip")).parts.at(0));  // compressed once
  for (const auto* answer : {&plain, &gzip}) {
    EXPECT_EQ(Header(*answer, "Cache-Control"), "no-cache");
    EXPECT_EQ(Header(*answer, "Vary"), "Accept-Encoding");
  }
  const std::string plainTag = Header(plain, "ETag"), gzipTag = Header(gzip, "ETag");
  EXPECT_TRUE(plainTag.starts_with('"') && plainTag.ends_with('"')) << plainTag;
  EXPECT_NE(plainTag, gzipTag);
  for (const auto& tag : {plainTag, gzipTag, "W/" + plainTag, "\"other\", " + gzipTag})
    for (const char* encoding : {"", "gzip"}) {
      const HttpResponse again = content.Answer(Request(encoding, tag));
      EXPECT_EQ(Header(again, "ETag"), *encoding ? gzipTag : plainTag);
      // Mended: a client that takes no gzip never had the gzip body its tag names.
      if (!*encoding && tag.find(gzipTag) != std::string::npos) {
        EXPECT_EQ(again.status, 200) << tag;
        EXPECT_EQ(again.JoinedBody(), script) << tag;
        continue;
      }
      EXPECT_EQ(again.status, 304) << tag;
      EXPECT_EQ(again.BodySize(), 0u);
    }
  EXPECT_EQ(content.Answer(Request("", "\"other\"")).status, 200);
  // Other bytes, another tag.
  EXPECT_NE(Header(StaticContent("text/javascript; charset=utf-8", script + " ").Answer(Request("")), "ETag"), plainTag);
}

TEST(StaticContentTest, AJpegOrASmallFileIsNeverCompressed) {
  const std::pair<const char*, std::string> cases[] = {
      {"image/jpeg", Repeated(20000)},
      {"text/css; charset=utf-8", Repeated(kMinGzipBytes)},
  };
  for (const auto& [type, bytes] : cases) {
    const HttpResponse answer = StaticContent(type, bytes).Answer(Request("gzip"));
    EXPECT_EQ(Header(answer, "Content-Encoding"), "") << type;
    EXPECT_EQ(Header(answer, "Vary"), "") << type;
    EXPECT_EQ(answer.JoinedBody(), bytes) << type;
  }
}

// A served file is read and compressed once, and again when it changes on disk.
TEST(StaticContentTest, AFileIsKeptUntilItChanges) {
  const auto folder = std::filesystem::temp_directory_path() / ("static-cache-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto file = folder / "app.js";
  std::ofstream(file) << Repeated(5000);
  const StaticFiles files(folder);
  const HttpResponse first = files.Serve("app.js", Request("gzip"));
  const HttpResponse second = files.Serve("app.js", Request("gzip"));
  EXPECT_EQ(first.parts.at(0), second.parts.at(0));
  std::ofstream(file) << Repeated(6000);
  // A later write time, whatever the file system's clock resolution.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
  const HttpResponse changed = files.Serve("app.js", Request("gzip"));
  EXPECT_NE(Header(changed, "ETag"), Header(first, "ETag"));
  EXPECT_EQ(Gunzip(changed.JoinedBody()).value_or("?"), Repeated(6000));
  EXPECT_EQ(files.Serve("app.js", Request("", Header(first, "ETag"))).status, 200);
  EXPECT_EQ(files.Serve("app.js", Request("gzip", Header(changed, "ETag"))).status, 304);
  std::filesystem::remove_all(folder);
}

// A growing source, as the room list is.
class TGrowingItems final : public TItemSource {
public:
  void Add(std::u16string item) { items_.push_back(std::move(item)), utf8_.push_back(std::string(items_.back().begin(), items_.back().end())); }
  int Published() const override { return static_cast<int>(items_.size()); }
  const std::u16string& Item(int index) const override { return items_[static_cast<size_t>(index)]; }
  std::string_view Utf8(int index) const override { return utf8_[static_cast<size_t>(index)]; }
  int IndexOf(std::u16string_view, int) const override { return -1; }

private:
  std::vector<std::u16string> items_;
  std::vector<std::string> utf8_;
};

class TListForm : public TUniForm {
public:
  TListForm() : TUniForm("ListForm") { list = Add<TUniListBox>("lsItems", nullptr); }
  TUniListBox* list;
};

// A session with a form whose list shows the source, as a new page shows it.
struct ListPage {
  explicit ListPage(const std::shared_ptr<TGrowingItems>& source)
      : session("0123456789abcdef0123456789abcdef", u"T", std::make_shared<const TServerMessages>()) {
    SessionScope scope(&session);
    auto made = std::make_unique<TListForm>();
    form = made.get();
    session.AdoptForm(std::move(made));
    form->list->Items().Assign({source, source->Published()});
  }
  TRenderedPage Render(bool share) {
    TSharedParts parts;
    json::object boot{{"form", form->Describe(share ? &parts : nullptr)}};
    return RenderPage({}, u"T", std::move(boot), parts);
  }
  TUniGUISession session;
  TListForm* form;
};

json::value BootOf(const std::string& page) {
  const std::string open = "id=\"tessaly-boot\">";
  const size_t from = page.find(open) + open.size();
  return json::parse(page.substr(from, page.find("</script>", from) - from));
}

// The list's items are rendered once per change of the list and shared by every page; each page is
// what it would be with its items written out, plain or in gzip.
TEST(SharedItemsTest, PagesShareTheListsRenderingUntilTheListChanges) {
  auto source = std::make_shared<TGrowingItems>();
  for (int i = 0; i < 300; ++i) source->Add(u"ROOM <" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u"> \"" + std::u16string(90, u'X'));
  ListPage first(source), second(source);
  const TRenderedPage shared = first.Render(true);
  const TRenderedPage other = second.Render(true);
  ASSERT_EQ(shared.shared.size(), 1u);
  EXPECT_EQ(shared.shared[0], other.shared[0]);
  const std::string text = shared.Text();
  EXPECT_EQ(text.find("<\""), std::string::npos);  // no item text can close the script element
  ListPage written(source);
  EXPECT_EQ(text, written.Render(false).Text());
  EXPECT_EQ(BootOf(text).at("form").at("controls").at(0).at("props").at("items").as_array().size(), 300u);

  // The gzip piece of the items, too, is made once.
  const auto sharedGzip = shared.shared[0]->Gzipped();
  EXPECT_EQ(sharedGzip, other.shared[0]->Gzipped());
  HttpResponse gzip = TRenderedPage(shared).Response(true);
  EXPECT_EQ(Header(gzip, "Content-Encoding"), "gzip");
  EXPECT_EQ(Header(gzip, "Vary"), "Accept-Encoding");
  EXPECT_EQ(Gunzip(gzip.JoinedBody()).value_or("?"), text);
  EXPECT_TRUE(std::any_of(gzip.parts.begin(), gzip.parts.end(), [&](const auto& part) { return part.get() == &sharedGzip->deflated; }));
  const HttpResponse plain = TRenderedPage(shared).Response(false);
  EXPECT_EQ(Header(plain, "Content-Encoding"), "");
  EXPECT_EQ(plain.JoinedBody(), text);
  EXPECT_TRUE(std::any_of(plain.parts.begin(), plain.parts.end(), [&](const auto& part) { return part == shared.shared[0]->Text(); }));

  // A new room: the next page has a new rendering with it.
  source->Add(u"NEW ROOM");
  ListPage later(source);
  const TRenderedPage grown = later.Render(true);
  EXPECT_NE(grown.shared.at(0), shared.shared[0]);
  EXPECT_EQ(BootOf(grown.Text()).at("form").at("controls").at(0).at("props").at("items").as_array().back(), "NEW ROOM");
  EXPECT_EQ(Gunzip(TRenderedPage(grown).Response(true).JoinedBody()).value_or("?"), grown.Text());
}

// Mended: an event's answer held its list's items written out, and the sequencer kept it whole to
// replay it: a session opened on a short list kept the whole list. The answer now refers to blocks
// of items rendered once for every session, and is byte for byte what it was.
TEST(SharedItemsTest, AnAnswersItemsAreSharedBlocksAndReadAsTheyWereWrittenOut) {
  const int block = TItemSource::kBlockItems;
  const std::pair<int, int> cases[] = {  // items the browser holds, items the list has now
      {0, 1},         {0, block},          {0, 3 * block + 5},     {1, 2},
      {1, block + 1}, {block - 1, block},  {block, 2 * block},     {block, 2 * block + 1},
      {5, 5 * block}, {block + 1, 6 * block - 1},
  };
  for (const auto& [held, now] : cases) {
    auto source = std::make_shared<TGrowingItems>();
    const auto name = [](int i) {
      return u"ROOM \"" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u"\\ <x>\x01 " + std::u16string(40, u'Y');
    };
    for (int i = 0; i < held; ++i) source->Add(name(i));
    ListPage shared(source), alsoShared(source), written(source);
    for (ListPage* page : {&shared, &alsoShared, &written}) page->form->Describe();
    for (int i = held; i < now; ++i) source->Add(name(i));
    for (ListPage* page : {&shared, &alsoShared, &written}) page->form->list->Items().Assign({source, now});

    TAnswerRuns runs, otherRuns;
    const json::value answer = json::object{{"changes", CollectChanges(shared.session, &runs)}};
    const json::value other = json::object{{"changes", CollectChanges(alsoShared.session, &otherRuns)}};
    const std::string expected = json::serialize(json::object{{"changes", CollectChanges(written.session)}});
    const auto parts = runs.Join(json::serialize(answer)).parts;
    std::string joined;
    for (const auto& part : parts) joined += *part;
    EXPECT_EQ(joined, expected) << held << " " << now;
    const json::value parsed = json::parse(joined);
    const json::value& props = parsed.at("changes").at(0).at("props");
    EXPECT_EQ((held > 0 ? props.at("append").at("items") : props.at("items")).as_array().size(), static_cast<size_t>(now - held));
    // Every whole block after the first item is one text for both sessions.
    const auto otherParts = otherRuns.Join(json::serialize(other)).parts;
    const auto wholeBlocks = std::count_if(parts.begin(), parts.end(), [&](const auto& part) {
      return std::find(otherParts.begin(), otherParts.end(), part) != otherParts.end();
    });
    EXPECT_EQ(wholeBlocks, (now / block) - std::min(now / block, held / block + 1)) << held << " " << now;
  }
}

// Names as people type them: a few words of a small vocabulary, a number now and then.
std::u16string TypedName(std::mt19937& random) {
  static const char* const words[] = {"team", "Meeting", "weekly", "Standup", "project", "Review", "design", "sync",
                                      "Planning", "sales", "support", "office", "hour", "Coffee", "chat", "board",
                                      "Release", "demo", "friday", "Lunch", "interview", "class", "Family", "call",
                                      "study", "group", "book", "club", "ops", "Retro", "sprint", "budget"};
  std::string name;
  const int count = 2 + static_cast<int>(random() % 4);
  for (int i = 0; i < count; ++i) {
    if (i) name += ' ';
    name += words[random() % std::size(words)];
  }
  if (random() % 2) {
    name += ' ';
    name += std::to_string(random() % 300);
  }
  return std::u16string(name.begin(), name.end());
}

// 100 random letters and digits.
std::u16string RandomName(std::mt19937& random) {
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::u16string name(100, u' ');
  for (auto& c : name) c = static_cast<char16_t>(alphabet[random() % (sizeof alphabet - 1)]);
  return name;
}

// The names the shared blocks are tried with: quotes, backslashes, markup and control characters to
// escape; typed ones that compress well; random ones that hardly compress.
using NameMaker = std::function<std::u16string(int, std::mt19937&)>;
const std::pair<const char*, NameMaker> kNameKinds[] = {
    {"escaped", [](int i, std::mt19937&) {
       std::u16string name = u"ROOM \"";
       name += static_cast<char16_t>(u'A' + i % 26);
       name += u"\\ <x>\x01 ";
       return name.append(40, u'Y');
     }},
    {"typed", [](int, std::mt19937& random) { return TypedName(random); }},
    {"random", [](int, std::mt19937& random) { return RandomName(random); }},
};

// The answer of an event that only collects the session's changes, as the sequencer keeps it.
HttpResponse ListAnswer(ListPage& page) {
  return RunEvent(page.session, Event{"0123456789abcdef0123456789abcdef", 1, "none", "OnTimer", {}, 0, 0});
}

// The text that an answer in gzip compresses for itself: every part outside its shared runs.
std::size_t OwnBytes(const HttpResponse& answer) {
  std::size_t own = answer.BodySize();
  for (const auto& run : answer.sharedGzip)
    for (const auto& part : run.gzip->Parts()) own -= part->size();
  return own;
}

// Mended: an answer in gzip was deflated whole for every answer and every replay. Its list's whole
// groups of blocks now go as pieces compressed once for every answer; only the rest is compressed per
// answer. Inflated, it is the answer's identity bytes, for every list size and kind of name.
TEST(SharedItemsTest, AnAnswerInGzipIsItsOwnBytesAndItsGroupsCompressedOnce) {
  const int block = TItemSource::kBlockItems;
  const std::pair<int, int> cases[] = {  // items the browser holds, items the list has now
      {0, 1},          {0, block},         {0, 3 * block + 5},      {1, 2},          {1, block + 1},
      {block - 1, block}, {block, 2 * block}, {block, 2 * block + 1}, {5, 5 * block}, {block + 1, 6 * block - 1},
      {0, 40 * block}, {3, 25 * block + 7}, {9 * block + 1, 70 * block}, {33 * block, 100 * block + 15}, {7, 2000},
  };
  for (const auto& [kind, name] : kNameKinds)
    for (const auto& [held, now] : cases) {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(held) + " " + std::to_string(now));
      std::mt19937 random(static_cast<unsigned>(held * 7919 + now));
      auto source = std::make_shared<TGrowingItems>();
      for (int i = 0; i < held; ++i) source->Add(name(i, random));
      ListPage one(source), other(source), written(source);
      for (ListPage* page : {&one, &other, &written}) page->form->Describe();
      std::size_t longestItem = 0;
      for (int i = held; i < now; ++i) source->Add(name(i, random));
      for (int i = 0; i < now; ++i) longestItem = std::max(longestItem, json::serialize(json::string(source->Utf8(i))).size());
      for (ListPage* page : {&one, &other, &written}) page->form->list->Items().Assign({source, now});

      const HttpResponse answer = ListAnswer(one), otherAnswer = ListAnswer(other);
      const std::string identity = answer.JoinedBody();
      ASSERT_EQ(identity, json::serialize(json::object{{"changes", CollectChanges(written.session)}}));
      EXPECT_EQ(CompressedIfWorth(answer, false).JoinedBody(), identity);
      const HttpResponse gzip = CompressedIfWorth(answer, true);
      if (identity.size() <= kMinGzipBytes) {
        EXPECT_EQ(Header(gzip, "Content-Encoding"), "");
        continue;
      }
      EXPECT_EQ(Header(gzip, "Content-Encoding"), "gzip");
      EXPECT_EQ(Gunzip(gzip.JoinedBody()).value_or("?"), identity);
      // The same answer again is the same bytes again.
      EXPECT_EQ(CompressedIfWorth(answer, true).JoinedBody(), gzip.JoinedBody());

      // Every shared run is one piece for both sessions, sent where it was made.
      const HttpResponse otherGzip = CompressedIfWorth(otherAnswer, true);
      ASSERT_EQ(answer.sharedGzip.size(), otherAnswer.sharedGzip.size());
      for (size_t i = 0; i < answer.sharedGzip.size(); ++i) {
        const auto& piece = answer.sharedGzip[i].gzip->Piece()->deflated;
        EXPECT_EQ(answer.sharedGzip[i].gzip, otherAnswer.sharedGzip[i].gzip);
        for (const HttpResponse* sent : {&gzip, &otherGzip})
          EXPECT_TRUE(std::any_of(sent->parts.begin(), sent->parts.end(), [&](const auto& part) { return part.get() == &piece; }));
      }
      // What an answer compresses for itself: fewer than a block's worth of items on either side of
      // its whole blocks, and the envelope.
      EXPECT_LE(OwnBytes(answer), 2 * block * (longestItem + 1) + 256);
    }
}

// A retried event gets its first answer again: in gzip too, byte for byte, and made again from the
// same pieces.
TEST(SharedItemsTest, AKeptAnswerIsReplayedInGzipByteForByte) {
  auto source = std::make_shared<TGrowingItems>();
  ListPage page(source);
  page.form->Describe();
  std::mt19937 random(5);
  for (int i = 0; i < 5000; ++i) source->Add(RandomName(random));
  page.form->list->Items().Assign({source, source->Published()});
  std::vector<HttpResponse> sent;
  for (int i = 0; i < 3; ++i)
    page.session.Sequencer().Submit(1, [&] { return ListAnswer(page); }, [&](HttpResponse r) { sent.push_back(CompressedIfWorth(std::move(r), true)); });
  ASSERT_EQ(sent.size(), 3u);
  const std::string first = sent[0].JoinedBody();
  EXPECT_EQ(sent[1].JoinedBody(), first);
  EXPECT_EQ(sent[2].JoinedBody(), first);
  const json::value items = json::parse(Gunzip(first).value_or("{}")).at("changes").at(0).at("props").at("items");
  EXPECT_EQ(items.as_array().size(), 5000u);
  // The list is applied once: the replays carry the answer to the same event, not a new one.
  page.session.Sequencer().Submit(2, [&] { return ListAnswer(page); }, [&](HttpResponse r) { sent.push_back(std::move(r)); });
  EXPECT_EQ(sent.back().JoinedBody(), "{\"changes\":[]}");
}

// The pieces are large enough that an answer in gzip stays near the whole answer deflated at once,
// for names of many repeated words too. (A list of names that differ in one letter compresses a
// hundredfold whole: there the pieces' own tables weigh, at a few kilobytes for 5,000 names.)
TEST(SharedItemsTest, ALargeAnswerInGzipIsNearlyAsSmallAsTheWholeDeflatedAtOnce) {
  for (const auto& [kind, name] : kNameKinds) {
    if (std::string_view(kind) == "escaped") continue;
    for (const auto& [held, now] : {std::pair{0, 5000}, std::pair{7, 5000}, std::pair{100, 600}}) {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(held) + " " + std::to_string(now));
      std::mt19937 random(11);
      auto source = std::make_shared<TGrowingItems>();
      for (int i = 0; i < held; ++i) source->Add(name(i, random));
      ListPage page(source);
      page.form->Describe();
      for (int i = held; i < now; ++i) source->Add(name(i, random));
      page.form->list->Items().Assign({source, now});
      const HttpResponse answer = ListAnswer(page);
      const std::size_t whole = Gzip(answer.JoinedBody(), GzipEffort::Once).size();
      const std::size_t pieces = CompressedIfWorth(answer, true).BodySize();
      EXPECT_LE(pieces * 2, whole * 3) << pieces << " against " << whole;
    }
  }
}

// Each page's own texts are compressed per page and joined with the shared piece; a small page
// goes out as it is.
TEST(SharedItemsTest, ASmallPageIsNotCompressed) {
  auto source = std::make_shared<TGrowingItems>();
  source->Add(u"A");
  ListPage page(source);
  TRenderedPage small = page.Render(true);
  small.own.front() = "<p>";
  small.own.back() = "</p>";
  const HttpResponse answer = std::move(small).Response(true);
  EXPECT_EQ(Header(answer, "Content-Encoding"), "");
  EXPECT_EQ(answer.JoinedBody(), "<p>[\"A\"]</p>");
}

}  // namespace
