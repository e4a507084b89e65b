#include "platform/web/http/SharedJson.h"

#include <stdexcept>

namespace web {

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

TSharedJson::TSharedJson(const boost::json::value& value) : text_(std::make_shared<const std::string>(InertJson(value))) {}

std::shared_ptr<const GzipPiece> TSharedJson::Gzipped() const {
  std::call_once(compressed_, [this] { gzipped_ = std::make_shared<const GzipPiece>(CompressPiece(*text_, GzipEffort::Once)); });
  return gzipped_;
}

boost::json::string TSharedParts::Placeholder(std::shared_ptr<const TSharedJson> part) {
  parts_.push_back(std::move(part));
  return boost::json::string(std::string(1, kMark) + std::to_string(parts_.size() - 1));
}

boost::json::string TAnswerRuns::Placeholder(TRun run) {
  runs_.push_back(std::move(run));
  return boost::json::string(std::string(1, TSharedParts::kMark) + std::to_string(runs_.size() - 1));
}

TAnswerRuns::TRun TAnswerRuns::Join(std::string json) const {
  const std::string opening{'"', TSharedParts::kMark};
  TRun joined;
  std::string own;
  size_t from = 0;
  for (size_t at; (at = json.find(opening, from)) != std::string::npos;) {
    const size_t close = json.find('"', at + 2);
    if (close == std::string::npos) throw std::logic_error("unclosed placeholder");
    const size_t index = std::stoul(json.substr(at + 2, close - at - 2));
    if (index >= runs_.size()) throw std::logic_error("unknown answer run");
    own.append(json, from, at - from);
    if (!own.empty()) joined.parts.push_back(std::make_shared<const std::string>(std::exchange(own, {})));
    const TRun& run = runs_[index];
    for (const auto& shared : run.sharedGzip)
      joined.sharedGzip.push_back({joined.parts.size() + shared.first, shared.gzip});
    joined.parts.insert(joined.parts.end(), run.parts.begin(), run.parts.end());
    from = close + 1;
  }
  own.append(json, from, std::string::npos);
  if (!own.empty()) joined.parts.push_back(std::make_shared<const std::string>(std::move(own)));
  return joined;
}

}  // namespace web
