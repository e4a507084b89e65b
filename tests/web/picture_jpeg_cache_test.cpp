// The server's one cache of the JPEG files made of compact pictures: a picture asked for again is not
// made again, the least recently asked for goes when the budget is full, and a picture that replaced
// another (in its session or in any other) is never answered with the other's file. The encoder's
// own SaveJpeg of the original bitmap is the oracle for the bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "platform/web/controls/CompactPicture.h"
#include "platform/web/controls/PictureJpegCache.h"
#include "platform/web/session/ImageStore.h"
#include "tests/web/PictureJpegCacheTestPeer.h"

namespace {

using web::ImageStore;
using web::TCompactPicture;
using web::TPictureJpegCache;
using Peer = web::PictureJpegCacheTestPeer;

// A two-colour bitmap of side cells x 6 pixels, its dark cells chosen by seed, like a QR symbol.
void Pattern(graphics::TBitmap& bitmap, int cells, std::uint32_t seed) {
  constexpr int kCell = 6;
  bitmap.Canvas().Brush().SetColor(0xFFFFFF);
  bitmap.SetWidth(cells * kCell);
  bitmap.SetHeight(cells * kCell);
  bitmap.Canvas().Brush().SetColor(0x000000);
  for (int y = 0; y < cells; ++y)
    for (int x = 0; x < cells; ++x) {
      seed = seed * 1664525u + 1013904223u;
      if (seed >> 31) bitmap.Canvas().FillRect(x * kCell, y * kCell, (x + 1) * kCell, (y + 1) * kCell);
    }
}

struct Picture {
  std::shared_ptr<const TCompactPicture> compact;
  std::string jpeg;  // the encoder's file of the original bitmap
};

Picture MakePicture(int cells, std::uint32_t seed) {
  graphics::TBitmap bitmap;
  Pattern(bitmap, cells, seed);
  auto compact = TCompactPicture::Of(bitmap);
  EXPECT_NE(compact, nullptr);
  return Picture{std::move(compact), graphics::SaveJpeg(bitmap)};
}

// A budget that holds exactly these files (and their bookkeeping), measured by a cache of its own.
std::size_t BudgetFor(const std::vector<const Picture*>& pictures) {
  TPictureJpegCache measure(SIZE_MAX);
  for (const Picture* picture : pictures) measure.Jpeg(measure.NewKey(), *picture->compact);
  return Peer::Bytes(measure);
}

TEST(PictureJpegCache, APictureAskedForAgainIsNotMadeAgainAndIsTheEncodersFile) {
  const Picture picture = MakePicture(41, 7);
  TPictureJpegCache cache(4 * 1024 * 1024);
  const auto key = cache.NewKey();
  const auto first = cache.Jpeg(key, *picture.compact);
  const auto second = cache.Jpeg(key, *picture.compact);
  EXPECT_EQ(Peer::Made(cache), 1u);
  EXPECT_EQ(first, second) << "the kept file itself, not a copy";
  EXPECT_EQ(*first, picture.jpeg);
  EXPECT_GT(Peer::Bytes(cache), picture.jpeg.size());
  // Forgotten (its picture replaced), it is made again if asked for under the same key.
  cache.Forget(key);
  EXPECT_EQ(Peer::Bytes(cache), 0u);
  EXPECT_EQ(*cache.Jpeg(key, *picture.compact), picture.jpeg);
  EXPECT_EQ(Peer::Made(cache), 2u);
}

TEST(PictureJpegCache, AFullBudgetLetsTheLeastRecentlyAskedForGo) {
  const Picture a = MakePicture(41, 1), b = MakePicture(41, 2), c = MakePicture(41, 3);
  // Any two fit, three do not.
  const std::size_t budget = BudgetFor({&a, &b, &c}) - 1;
  TPictureJpegCache cache(budget);
  const auto keyA = cache.NewKey(), keyB = cache.NewKey(), keyC = cache.NewKey();
  cache.Jpeg(keyA, *a.compact);
  cache.Jpeg(keyB, *b.compact);
  cache.Jpeg(keyA, *a.compact);  // A is now the more recent
  EXPECT_EQ(Peer::Made(cache), 2u);
  EXPECT_EQ(*cache.Jpeg(keyC, *c.compact), c.jpeg);  // B goes
  EXPECT_EQ(Peer::Made(cache), 3u);
  EXPECT_LE(Peer::Bytes(cache), budget);
  EXPECT_EQ(*cache.Jpeg(keyA, *a.compact), a.jpeg);
  EXPECT_EQ(Peer::Made(cache), 3u) << "A was kept";
  EXPECT_EQ(*cache.Jpeg(keyB, *b.compact), b.jpeg);
  EXPECT_EQ(Peer::Made(cache), 4u) << "B was the least recently asked for";
  EXPECT_LE(Peer::Bytes(cache), budget);
}

TEST(PictureJpegCache, AFileLargerThanTheBudgetIsServedAndNotKept) {
  const Picture small = MakePicture(21, 4), large = MakePicture(101, 5);
  TPictureJpegCache cache(BudgetFor({&small}));
  const auto keySmall = cache.NewKey(), keyLarge = cache.NewKey();
  cache.Jpeg(keySmall, *small.compact);
  EXPECT_EQ(*cache.Jpeg(keyLarge, *large.compact), large.jpeg);
  // The small one stays: the large one took nothing.
  cache.Jpeg(keySmall, *small.compact);
  EXPECT_EQ(Peer::Made(cache), 2u);
  EXPECT_EQ(*cache.Jpeg(keyLarge, *large.compact), large.jpeg);
  EXPECT_EQ(Peer::Made(cache), 3u);
}

// Two sessions' stores number their pictures alike (the first of each is version 1): the one cache
// still tells their pictures apart, and a replaced picture's address finds nothing.
TEST(PictureJpegCache, AReplacedPictureIsNeverAnsweredWithTheFileItReplaced) {
  const Picture first = MakePicture(29, 10), second = MakePicture(29, 11), others = MakePicture(29, 12);
  ASSERT_NE(first.jpeg, second.jpeg);
  auto cache = std::make_shared<TPictureJpegCache>(4 * 1024 * 1024);
  ImageStore mine("aaaa", cache), theirs("bbbb", cache);
  const std::string address = mine.Publish("QrCodeImage", first.compact);
  const std::string theirAddress = theirs.Publish("QrCodeImage", others.compact);
  ASSERT_EQ(address.substr(address.rfind('/')), theirAddress.substr(theirAddress.rfind('/')));
  ASSERT_EQ(*mine.Find("QrCodeImage", 1), first.jpeg);
  EXPECT_EQ(*theirs.Find("QrCodeImage", 1), others.jpeg);
  const std::size_t bothKept = Peer::Bytes(*cache);

  const std::string replaced = mine.Publish("QrCodeImage", second.compact);
  ASSERT_NE(replaced, address);
  EXPECT_EQ(mine.Find("QrCodeImage", 1), nullptr);
  EXPECT_LT(Peer::Bytes(*cache), bothKept) << "the replaced picture's file goes with it";
  EXPECT_EQ(*mine.Find("QrCodeImage", 2), second.jpeg);
  EXPECT_EQ(*theirs.Find("QrCodeImage", 1), others.jpeg);
  EXPECT_EQ(Peer::Made(*cache), 3u);

  // A file published in its place takes the address on; the session's end frees the cache's copies.
  mine.Publish("QrCodeImage", std::string("\xFF\xD8 a file"));
  EXPECT_EQ(*mine.Find("QrCodeImage", 3), "\xFF\xD8 a file");
  theirs.Clear();
  EXPECT_EQ(theirs.Find("QrCodeImage", 1), nullptr);
  EXPECT_EQ(Peer::Bytes(*cache), 0u);
}

// Pool threads fetch pictures while a session replaces them; run under ThreadSanitizer too. Every
// answer is the file of the picture its address names, or nothing once it is replaced.
TEST(PictureJpegCache, ThreadsFetchWhilePicturesAreReplaced) {
  std::vector<Picture> pictures;
  for (std::uint32_t seed = 0; seed < 6; ++seed) pictures.push_back(MakePicture(25, 100 + seed));
  // Room for about three: fetches evict, too.
  std::vector<const Picture*> three = {&pictures[0], &pictures[1], &pictures[2]};
  auto cache = std::make_shared<TPictureJpegCache>(BudgetFor(three));
  ImageStore store("cccc", cache);
  constexpr int kRounds = 60;
  // Version v holds picture (v - 1) % 6; the version published last is known to the readers.
  std::atomic<std::uint64_t> latest{0};
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0}, served{0};
  const auto fetch = [&](std::uint64_t version) {
    const auto jpeg = store.Find("QrCodeImage", version);
    if (!jpeg) return;
    ++served;
    if (*jpeg != pictures[(version - 1) % pictures.size()].jpeg) ++wrong;
  };
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&, t] {
      for (int i = t; !done.load(); ++i) {
        const std::uint64_t version = latest.load();
        // Now the latest, now the one it replaced (found or not, never another's file).
        if (version > 1) fetch(version - static_cast<std::uint64_t>(i % 2));
      }
      fetch(latest.load());  // the last stays published
    });
  for (int i = 0; i < kRounds; ++i) {
    store.Publish("QrCodeImage", pictures[static_cast<std::size_t>(i) % pictures.size()].compact);
    latest.store(static_cast<std::uint64_t>(i) + 1);
    std::this_thread::yield();
  }
  done.store(true);
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GE(served.load(), 4);
  EXPECT_LE(Peer::Bytes(*cache), BudgetFor(three));
}

}  // namespace
