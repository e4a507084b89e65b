#include "platform/web/page/EventRequest.h"

#include <algorithm>
#include <charconv>

#include <boost/json.hpp>

#include "platform/rtl/Ascii.h"
#include "platform/rtl/UString.h"
#include "platform/web/controls/Dialogs.h"

namespace web {

namespace json = boost::json;

namespace {

const json::string* StringField(const json::object& object, std::string_view key) {
  const json::value* value = object.if_contains(key);
  return value && value->is_string() ? &value->get_string() : nullptr;
}

// The value of four hex digits at text[at], or -1.
int HexUnit(std::string_view text, size_t at) {
  if (at + 4 > text.size()) return -1;
  int unit = 0;
  for (size_t i = at; i < at + 4; ++i) {
    const int digit = rtl::HexDigit(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

// The body with every escaped UTF-16 surrogate that has no partner (text pasted from some
// clipboards, or cut in the middle of a pair) replaced by U+FFFD, as a browser does when it encodes
// such text: the JSON parser refuses them, which would refuse the whole event. Backslashes occur
// only inside strings, so pairs of backslash and letter can be walked without reading the JSON.
std::string_view WithLoneSurrogatesReplaced(std::string_view body, std::string& mended) {
  size_t copied = 0;
  for (size_t at = body.find('\\'); at != std::string_view::npos && at + 1 < body.size(); at = body.find('\\', at)) {
    if (body[at + 1] != 'u') {
      at += 2;
      continue;
    }
    const int unit = HexUnit(body, at + 2);
    if (rtl::IsHighSurrogate(unit) && body.substr(at + 6, 2) == "\\u" && rtl::IsLowSurrogate(HexUnit(body, at + 8))) {
      at += 12;
      continue;
    }
    if (rtl::IsHighSurrogate(unit) || rtl::IsLowSurrogate(unit)) {
      mended.append(body.substr(copied, at - copied)).append("\\ufffd");
      copied = at + 6;
    }
    at += 6;
  }
  if (copied == 0) return body;
  mended.append(body.substr(copied));
  return mended;
}

// A dialog's answer is the result of one of the buttons the server offers; any other number is
// malformed, never cut down to one (4294967302 would pass for Yes).
bool IsButtonResult(const json::value& result) {
  if (!result.is_int64()) return false;
  const std::int64_t value = result.get_int64();
  return value == mrOk || value == mrCancel || value == mrYes || value == mrNo;
}

}  // namespace

std::optional<EventNumber> EventNumberOf(std::string_view target) {
  const size_t query = target.find('?');
  if (query == std::string_view::npos) return std::nullopt;
  std::optional<std::string_view> session, seq;
  for (std::string_view rest = target.substr(query + 1); !rest.empty();) {
    const std::string_view pair = rest.substr(0, rest.find('&'));
    rest.remove_prefix(std::min(rest.size(), pair.size() + 1));
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = pair.substr(0, equals), value = pair.substr(equals + 1);
    if (name != "session" && name != "seq") continue;
    std::optional<std::string_view>& slot = name == "session" ? session : seq;
    // A name given twice is ambiguous: which one did the body go with?
    if (slot) return std::nullopt;
    slot = value;
  }
  if (!session || !seq || session->empty()) return std::nullopt;
  EventNumber number{std::string(*session), 0};
  const auto [end, ec] = std::from_chars(seq->data(), seq->data() + seq->size(), number.seq);
  if (ec != std::errc() || end != seq->data() + seq->size() || number.seq < 1) return std::nullopt;
  return number;
}

std::optional<Event> DecodeEvent(std::string_view body) {
  std::string mended;
  json::error_code ec;
  json::value parsed = json::parse(WithLoneSurrogatesReplaced(body, mended), ec);
  if (ec || !parsed.is_object()) return std::nullopt;
  const json::object& object = parsed.get_object();
  Event event;
  const json::string* session = StringField(object, "session");
  const json::string* control = StringField(object, "control");
  const json::string* name = StringField(object, "event");
  const json::value* seq = object.if_contains("seq");
  if (!session || !name || !seq || !seq->is_int64() || seq->get_int64() < 1) return std::nullopt;
  event.session = std::string(*session);
  event.seq = static_cast<std::uint64_t>(seq->get_int64());
  event.name = std::string(*name);
  if (control) event.control = std::string(*control);
  if (const json::value* values = object.if_contains("values")) {
    if (!values->is_object()) return std::nullopt;
    for (const auto& [key, value] : values->get_object()) event.values.emplace_back(std::string(key), value);
  }
  if (event.name == "OnDialog") {
    const json::value* dialog = object.if_contains("dialog");
    const json::value* result = object.if_contains("result");
    if (!dialog || !dialog->is_int64() || !result || !IsButtonResult(*result)) return std::nullopt;
    event.dialog = dialog->get_int64();
    event.result = static_cast<int>(result->get_int64());
  }
  return event;
}

}  // namespace web
