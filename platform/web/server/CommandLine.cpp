/*
 * Turns arguments such as "/Port=8080" into a map from lower-cased names to values; a later
 * argument with the same name replaces an earlier one.
 */
#include "platform/web/server/CommandLine.h"

#include <charconv>

#include "platform/rtl/Ascii.h"

namespace web {

std::map<std::string, std::string> ParseCommandLine(const std::vector<std::string>& arguments) {
  std::map<std::string, std::string> parameters;
  for (std::string argument : arguments) {
    const size_t equals = argument.find('=');
    if (argument.empty() || argument[0] != '/' || equals == std::string::npos) continue;
    argument = rtl::AsciiLowerCase(argument);
    // The whole argument is lower-cased, the value too. substr(1, equals - 1) drops the slash:
    // "/Port=8080" gives "port" → "8080".
    parameters[argument.substr(1, equals - 1)] = argument.substr(equals + 1);
  }
  return parameters;
}

std::optional<std::uint16_t> PortOverride(const std::map<std::string, std::string>& parameters) {
  const auto it = parameters.find("port");
  if (it == parameters.end() || it->second.empty()) return std::nullopt;
  const std::string& text = it->second;
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // end must reach the text's end, so "80x" is refused; a number beyond unsigned's range fails
  // with ec.
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace web
