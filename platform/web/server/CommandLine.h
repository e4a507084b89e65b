#pragma once
// The framework's reading of the command line.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace web {

// Every argument that begins with "/" and holds "=" is lower-cased and taken as name=value, the
// name without the "/".
std::map<std::string, std::string> ParseCommandLine(const std::vector<std::string>& arguments);

// The "port" value when it is a decimal number from 1 to 65535; any other value (0 among them)
// overrides nothing.
std::optional<std::uint16_t> PortOverride(const std::map<std::string, std::string>& parameters);

}  // namespace web
