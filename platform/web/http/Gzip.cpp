#include "platform/web/http/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "platform/rtl/Ascii.h"
#include "platform/web/http/Http.h"

namespace web {

namespace {

constexpr int kRawDeflate = -MAX_WBITS;  // negative: no zlib or gzip wrapper, the pieces get ours
constexpr int kMemLevel = 8;             // zlib's default

// zlib's default level for what is kept (the best gains little more at several times the time).
int Level(GzipEffort effort) { return effort == GzipEffort::Once ? Z_DEFAULT_COMPRESSION : Z_BEST_SPEED; }

// A text this short gains nothing from compression (a session id, say): it is stored, by a deflater
// whose small tables cost little to reset.
constexpr std::size_t kStoredBelow = 128;
constexpr int kSmallWindowBits = -9, kSmallMemLevel = 1;  // zlib's least

// One deflater per thread and level, reset between pieces: setting one up allocates its window and
// hash tables, which would cost a small answer more than compressing it.
class Deflater {
public:
  Deflater(int level, int windowBits, int memLevel) {
    if (deflateInit2(&stream_, level, Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::bad_alloc();
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // flush: Z_FULL_FLUSH for a piece, Z_FINISH for the final block.
  std::string Deflate(std::string_view text, int flush) {
    deflateReset(&stream_);
    std::string out;
    out.resize(deflateBound(&stream_, static_cast<uLong>(text.size())) + 16);
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream_.avail_in = static_cast<uInt>(text.size());
    stream_.next_out = reinterpret_cast<Bytef*>(out.data());
    stream_.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream_, flush);
    // The bound holds the whole output, so one call ends the piece.
    if (stream_.avail_in != 0 || (flush == Z_FINISH ? result != Z_STREAM_END : result != Z_OK))
      throw std::runtime_error("deflate failed");
    out.resize(out.size() - stream_.avail_out);
    return out;
  }

private:
  z_stream stream_{};
};

Deflater& ThreadDeflater(GzipEffort effort, std::size_t size) {
  thread_local Deflater once(Level(GzipEffort::Once), kRawDeflate, kMemLevel),
      perAnswer(Level(GzipEffort::PerAnswer), kRawDeflate, kMemLevel),
      stored(Z_NO_COMPRESSION, kSmallWindowBits, kSmallMemLevel);
  if (size < kStoredBelow) return stored;
  return effort == GzipEffort::Once ? once : perAnswer;
}

// The fixed ten bytes: magic, deflate, no flags, no time, no extra flags, Unix.
const std::shared_ptr<const std::string>& Header() {
  static const auto header = std::make_shared<const std::string>("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
  return header;
}

// The empty final block that ends the member, as zlib writes it.
const std::shared_ptr<const std::string>& FinalBlock() {
  static const auto block = std::make_shared<const std::string>(ThreadDeflater(GzipEffort::PerAnswer, 0).Deflate({}, Z_FINISH));
  return block;
}

std::string Trailer(unsigned long crc, std::size_t length) {
  std::string trailer(8, '\0');
  const auto size = static_cast<std::uint32_t>(length);  // the length modulo 2^32
  for (int i = 0; i < 4; ++i) {
    trailer[static_cast<size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    trailer[static_cast<size_t>(4 + i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
  }
  return trailer;
}

}  // namespace

GzipPiece CompressPiece(std::string_view text, GzipEffort effort) {
  GzipPiece piece;
  piece.deflated = ThreadDeflater(effort, text.size()).Deflate(text, Z_FULL_FLUSH);
  piece.crc32 = crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()), text.size());
  piece.length = text.size();
  return piece;
}

std::vector<std::shared_ptr<const std::string>> JoinGzip(const std::vector<std::shared_ptr<const GzipPiece>>& pieces) {
  std::vector<std::shared_ptr<const std::string>> out;
  out.reserve(pieces.size() + 3);
  out.push_back(Header());
  unsigned long crc = crc32_z(0, nullptr, 0);
  std::size_t length = 0;
  for (const auto& piece : pieces) {
    // An aliasing pointer: the piece's deflate bytes, owned by the piece.
    out.emplace_back(piece, &piece->deflated);
    crc = crc32_combine(crc, piece->crc32, static_cast<z_off_t>(piece->length));
    length += piece->length;
  }
  out.push_back(FinalBlock());
  out.push_back(std::make_shared<const std::string>(Trailer(crc, length)));
  return out;
}

std::string Gzip(std::string_view text, GzipEffort effort) {
  std::string out;
  for (const auto& part : JoinGzip({std::make_shared<const GzipPiece>(CompressPiece(text, effort))})) out += *part;
  return out;
}

std::shared_ptr<const GzipPiece> TSharedGzip::Piece() const {
  std::call_once(compressed_, [this] {
    std::string text;
    std::size_t size = 0;
    for (const auto& part : parts_) size += part->size();
    text.reserve(size);
    for (const auto& part : parts_) text += *part;
    piece_ = std::make_shared<const GzipPiece>(CompressPiece(text, GzipEffort::Once));
  });
  return piece_;
}

namespace {

// The body's gzip pieces: each shared run as its piece, the texts between them compressed here, one
// piece for each stretch.
std::vector<std::shared_ptr<const GzipPiece>> BodyPieces(const HttpResponse& response) {
  std::vector<std::shared_ptr<const GzipPiece>> pieces;
  std::string own;
  const auto flushOwn = [&] {
    if (own.empty()) return;
    pieces.push_back(std::make_shared<const GzipPiece>(CompressPiece(own, GzipEffort::PerAnswer)));
    own.clear();
  };
  if (response.parts.empty()) own = response.body;
  auto run = response.sharedGzip.begin();
  for (std::size_t i = 0; i < response.parts.size();) {
    if (run == response.sharedGzip.end() || run->first != i) {
      own += *response.parts[i++];
      continue;
    }
    // The run must name the very texts it stands for, where it says they are.
    const auto& shared = run->gzip->Parts();
    if (shared.size() > response.parts.size() - i ||
        !std::equal(shared.begin(), shared.end(), response.parts.begin() + static_cast<std::ptrdiff_t>(i)))
      throw std::logic_error("a shared gzip run does not match the answer's parts");
    flushOwn();
    pieces.push_back(run->gzip->Piece());
    i += shared.size();
    ++run;
  }
  if (run != response.sharedGzip.end()) throw std::logic_error("a shared gzip run lies outside the answer");
  flushOwn();
  return pieces;
}

}  // namespace

bool HasGzipForm(std::size_t bytes, std::string_view contentType) {
  return bytes > kMinGzipBytes && !contentType.starts_with("image/jpeg");
}

HttpResponse CompressedIfWorth(HttpResponse response, bool gzip) {
  if (!HasGzipForm(response.BodySize(), response.contentType)) return response;
  // An answer made for this client already says how it varies.
  for (const auto& [name, value] : response.headers)
    if (name == "Content-Encoding" || name == kVary) return response;
  response.headers.emplace_back(kVary, kVariesByEncoding);
  if (!gzip) return response;
  response.headers.emplace_back("Content-Encoding", "gzip");
  response.parts = JoinGzip(BodyPieces(response));
  response.body.clear();
  response.sharedGzip.clear();
  return response;
}


bool AcceptsGzip(std::string_view header) {
  // A list of codings, each with an optional weight: "gzip, deflate;q=0.5, br".
  bool star = false, gzip = false, gzipRefused = false;
  while (!header.empty()) {
    const size_t comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    const size_t semicolon = item.find(';');
    std::string_view coding = item.substr(0, semicolon);
    std::string_view params = semicolon == std::string_view::npos ? std::string_view() : item.substr(semicolon + 1);
    auto trim = [](std::string_view s) {
      while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
      while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
      return s;
    };
    coding = trim(coding);
    params = trim(params);
    // q=0, q=0.0, q=0.000: refused; any other weight accepts. The weight may stand among other
    // parameters, in any place.
    bool zero = false;
    while (!params.empty()) {
      const size_t next = params.find(';');
      const std::string_view param = trim(params.substr(0, next));
      params = next == std::string_view::npos ? std::string_view() : params.substr(next + 1);
      const size_t equals = param.find('=');
      const std::string_view name = trim(param.substr(0, equals));
      if (equals == std::string_view::npos || name.size() != 1 || (name[0] != 'q' && name[0] != 'Q')) continue;
      const std::string_view q = trim(param.substr(equals + 1));
      zero = !q.empty() && q[0] == '0' && q.find_first_not_of("0.", 0) == std::string_view::npos;
    }
    const std::string lower = rtl::AsciiLowerCase(coding);
    if (lower == "gzip" || lower == "x-gzip") (zero ? gzipRefused : gzip) = true;
    else if (lower == "*" && !zero) star = true;
  }
  return gzip || (star && !gzipRefused);
}

}  // namespace web
