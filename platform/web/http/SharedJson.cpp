#include "platform/web/http/SharedJson.h"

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

}  // namespace web
