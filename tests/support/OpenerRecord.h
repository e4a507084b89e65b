#pragma once
// A stand-in for xdg-open that records the address it is given, and the wait for that record. The
// opener runs in the background, so a test waits for its file; the file is written whole and then
// renamed, so a reader never sees half of it.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace testopener {

// The opener's shell script, without its "#!/bin/sh" line: it writes its argument to record.
inline std::string RecordingScript(const std::filesystem::path& record) {
  const std::string path = record.string();
  return "printf '%s' \"$1\" > '" + path + ".part' && mv '" + path + ".part' '" + path + "'\n";
}

// The record's text once it exists, for as long as a loaded machine needs; empty if it never does.
inline std::string WaitForRecord(const std::filesystem::path& record) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::stringstream text;
  text << std::ifstream(record).rdbuf();
  return text.str();
}

}  // namespace testopener
