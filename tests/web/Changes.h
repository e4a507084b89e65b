#pragma once
// Reading an event's answer in tests: the list of changes the browser would apply.

#include <boost/json.hpp>

#include <string_view>

// The first change of that kind (and, when given, of that control) in the answer, or nullptr.
inline const boost::json::object* FindChange(const boost::json::value& answer, std::string_view kind,
                                             std::string_view control = {}) {
  for (const auto& change : answer.at("changes").as_array()) {
    const auto& object = change.as_object();
    if (object.at("do").as_string() != kind) continue;
    if (!control.empty() && object.at("control").as_string() != control) continue;
    return &object;
  }
  return nullptr;
}
