/*
 * Renders shared JSON parts once, in a form that may stand inside a script element, and hands out
 * placeholder strings numbered by their place in the owner's list. It also cuts serialized JSON at
 * those placeholders, and TAnswerRuns::Join uses the cuts to splice each run's parts and shared
 * gzip stretches in where its placeholder stood.
 */
#include "platform/web/http/SharedJson.h"

#include <stdexcept>

namespace web {

namespace {

// The mark, then the index in decimal; CutAtPlaceholders reads back the digits between the mark
// and the closing quote.
boost::json::string PlaceholderFor(size_t index) {
  return boost::json::string(std::string(1, TSharedParts::kMark) + std::to_string(index));
}

}  // namespace

std::string InertJson(const boost::json::value& value) {
  std::string json = boost::json::serialize(value);
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '<') out += "\\u003c";
    else out += c;
  }
  return out;
}

TSharedJson::TSharedJson(const boost::json::value& value)
    : shared_({std::make_shared<const std::string>(InertJson(value))}) {}

boost::json::string TSharedParts::Placeholder(std::shared_ptr<const TSharedJson> part) {
  parts_.push_back(std::move(part));
  return PlaceholderFor(parts_.size() - 1);
}

boost::json::string TAnswerRuns::Placeholder(TRun run) {
  runs_.push_back(std::move(run));
  return PlaceholderFor(runs_.size() - 1);
}

TPlaceholderCuts CutAtPlaceholders(std::string_view json, size_t handedOut) {
  const std::string opening{'"', TSharedParts::kMark};
  TPlaceholderCuts cuts;
  size_t from = 0;
  for (size_t at; (at = json.find(opening, from)) != std::string_view::npos;) {
    const size_t close = json.find('"', at + 2);
    if (close == std::string_view::npos) throw std::logic_error("unclosed placeholder");
    const size_t index = std::stoul(std::string(json.substr(at + 2, close - at - 2)));
    if (index >= handedOut) throw std::logic_error("unknown placeholder");
    // The own text before each placeholder is kept, so own always ends one entry longer than
    // placeholders: {"a":<placeholder 0>} gives own {"a": and }, with placeholders 0.
    cuts.own.push_back(json.substr(from, at - from));
    cuts.placeholders.push_back(index);
    from = close + 1;
  }
  cuts.own.push_back(json.substr(from));
  return cuts;
}

TAnswerRuns::TRun TAnswerRuns::Join(std::string_view json) const {
  const TPlaceholderCuts cuts = CutAtPlaceholders(json, runs_.size());
  TRun joined;
  for (size_t i = 0; i < cuts.own.size(); ++i) {
    if (!cuts.own[i].empty()) joined.parts.push_back(std::make_shared<const std::string>(cuts.own[i]));
    if (i == cuts.placeholders.size()) break;
    const TRun& run = runs_[cuts.placeholders[i]];
    for (const auto& shared : run.sharedGzip)
      joined.sharedGzip.push_back({joined.parts.size() + shared.first, shared.gzip});
    joined.parts.insert(joined.parts.end(), run.parts.begin(), run.parts.end());
  }
  return joined;
}

}  // namespace web
