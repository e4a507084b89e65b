#pragma once
// The load tools' command lines: "--name value" pairs, each read into a field of the tool's own
// options, and the words a tool names as standing alone ("--gzip"), anywhere among them. A name given
// twice keeps its last value; a last name without a value, and names a tool does not read, are
// ignored.

#include <algorithm>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace load {

class ToolOptions {
public:
  // The pairs from argv[first] on (a tool's leading words, such as a mode, come before first); a word
  // among alone takes no value.
  ToolOptions(int argc, char** argv, int first = 1, std::initializer_list<std::string_view> alone = {}) {
    for (int i = first; i < argc;) {
      if (std::find(alone.begin(), alone.end(), std::string_view(argv[i])) != alone.end()) {
        values_[argv[i++]] = "";
      } else {
        if (i + 1 < argc) values_[argv[i]] = argv[i + 1];
        i += 2;
      }
    }
  }

  // The name was given (with a value, or standing alone).
  bool Has(std::string_view name) const { return Find(name) != nullptr; }

  // Each sets target from the name's value when the name was given, and leaves it as it is when not.
  void Read(std::string_view name, std::string& target) const {
    if (const std::string* value = Find(name)) target = *value;
  }
  void Read(std::string_view name, int& target) const {
    if (const std::string* value = Find(name)) target = std::stoi(*value);
  }
  void Read(std::string_view name, unsigned short& target) const {
    if (const std::string* value = Find(name)) target = static_cast<unsigned short>(std::stoi(*value));
  }
  // A list of numbers separated by commas ("1000,2000").
  void Read(std::string_view name, std::vector<int>& target) const {
    const std::string* value = Find(name);
    if (!value) return;
    target.clear();
    std::stringstream list(*value);
    for (std::string n; std::getline(list, n, ',');) target.push_back(std::stoi(n));
  }

private:
  const std::string* Find(std::string_view name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
  }

  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace load
