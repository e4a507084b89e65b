#pragma once
// Parts of a page's JSON that many pages share (a list's items): rendered once, compressed once,
// and joined into each page where its description holds a placeholder.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json.hpp>

#include "platform/web/http/Gzip.h"
#include "platform/web/http/Http.h"

namespace web {

// JSON that may stand inside a script element: "<" only occurs in strings, where \u003c reads the
// same, so no text can close the element.
std::string InertJson(const boost::json::value& value);

// A rendered part: its inert JSON text and, made on first use, its gzip piece. Any thread may use it.
class TSharedJson {
public:
  explicit TSharedJson(const boost::json::value& value);

  const std::shared_ptr<const std::string>& Text() const { return shared_.Parts().front(); }
  std::shared_ptr<const GzipPiece> Gzipped() const { return shared_.Piece(); }

private:
  TSharedGzip shared_;
};

// The shared parts of one page's description, in the order their placeholders were handed out. A
// placeholder is a JSON string that no text of the page can equal: it holds a byte (0xFF) that
// UTF-8 never has, so it is found again in the serialized description and replaced by its part.
class TSharedParts {
public:
  boost::json::string Placeholder(std::shared_ptr<const TSharedJson> part);
  const std::vector<std::shared_ptr<const TSharedJson>>& Parts() const { return parts_; }

  // The byte that opens every placeholder, after its quote.
  static constexpr char kMark = '\xFF';

private:
  std::vector<std::shared_ptr<const TSharedJson>> parts_;
};

// Serialized JSON cut at the placeholders it holds (TSharedParts's or TAnswerRuns's, quotes
// included): own[0], the part of placeholders[0], own[1], ..., own.back(). The views are of the text
// that was cut.
struct TPlaceholderCuts {
  std::vector<std::string_view> own;
  std::vector<size_t> placeholders;
};
// handedOut: how many placeholders there are; one left open or with any other number is a logic_error.
TPlaceholderCuts CutAtPlaceholders(std::string_view json, size_t handedOut);

// The runs of text that one event's answer refers to rather than copies (a list's items, most of
// them rendered once for every session): the JSON holds a placeholder for each, as a page's
// description does for its shared parts, and Join puts the runs in their places.
class TAnswerRuns {
public:
  // Texts one after another, some of them shared; the shared stretches whose gzip form is made once
  // are named by their place among the parts.
  struct TRun {
    std::vector<std::shared_ptr<const std::string>> parts;
    std::vector<SharedGzipRun> sharedGzip;
  };

  boost::json::string Placeholder(TRun run);
  bool Empty() const { return runs_.empty(); }
  // The serialized JSON as parts: its own texts with the runs between them, and the runs' shared
  // gzip stretches at their places in the whole.
  TRun Join(std::string_view json) const;

private:
  std::vector<TRun> runs_;
};

}  // namespace web
