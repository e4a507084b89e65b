#pragma once
// Gzip answers made of pieces compressed on their own: each piece is a deflate stream ended with a
// full flush (byte-aligned, no reference to an earlier piece), so a piece compressed once can sit
// in any number of answers between pieces compressed per answer. One gzip header goes in front;
// the trailer's CRC-32 and length are combined from the pieces'.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// Answers smaller than this are sent as they are: compression would gain little.
inline constexpr std::size_t kMinGzipBytes = 1024;

// Whether an answer of that many bytes and that type is sent in gzip to a client that accepts it
// (not a JPEG, which is compressed already, nor a small body), and so varies by Accept-Encoding.
bool HasGzipForm(std::size_t bytes, std::string_view contentType);
inline constexpr const char* kVary = "Vary";
inline constexpr const char* kVariesByEncoding = "Accept-Encoding";

struct GzipPiece {
  std::string deflated;     // raw deflate, full-flushed, not final
  unsigned long crc32 = 0;  // of the plain text
  std::size_t length = 0;   // of the plain text
};

// How hard to try: a piece kept for many answers is worth the effort, one made per answer is not.
enum class GzipEffort { Once, PerAnswer };

GzipPiece CompressPiece(std::string_view text, GzipEffort effort);

// A whole gzip member of the pieces in order: header, the pieces' deflate bytes, the final empty
// block and the trailer. The shared pieces are referred to, not copied.
std::vector<std::shared_ptr<const std::string>> JoinGzip(const std::vector<std::shared_ptr<const GzipPiece>>& pieces);

// The text as one gzip member.
std::string Gzip(std::string_view text, GzipEffort effort);

// Texts that many answers carry one after another (a list's blocks of items, a page's shared part),
// compressed together once, on first use, as one piece for every answer in gzip. Any thread may use
// it.
class TSharedGzip {
public:
  explicit TSharedGzip(std::vector<std::shared_ptr<const std::string>> parts) : parts_(std::move(parts)) {}

  const std::vector<std::shared_ptr<const std::string>>& Parts() const { return parts_; }
  std::shared_ptr<const GzipPiece> Piece() const;

private:
  std::vector<std::shared_ptr<const std::string>> parts_;
  mutable std::once_flag compressed_;
  mutable std::shared_ptr<const GzipPiece> piece_;
};

struct HttpResponse;

// The answer, compressed for a client that accepts gzip when its body (in one string or in parts)
// is worth it, and marked to vary by Accept-Encoding; a JPEG, a small body, or one already made for
// this client (with an encoding or a Vary of its own) goes as it is. Runs of parts that the answer
// names as shared (HttpResponse::sharedGzip) go as their pieces, compressed once; only the rest is
// compressed here, so the same answer compresses to the same bytes every time.
HttpResponse CompressedIfWorth(HttpResponse response, bool gzip);

// Whether an Accept-Encoding header allows gzip (a q of 0 refuses it, "*" stands for it).
bool AcceptsGzip(std::string_view acceptEncoding);

}  // namespace web
