#pragma once
// The tests' own JPEG reader, straight on libjpeg: the oracle for what the JPEG writer produced.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

enum class JpegOutput { Gray, Rgb };

struct DecodedJpeg {
  int width = 0;
  int height = 0;
  int channels = 0;                   // 1 for Gray, 3 for Rgb
  std::vector<std::uint8_t> samples;  // rows top to bottom, `channels` bytes a pixel
};

// Nothing when libjpeg cannot read the bytes.
std::optional<DecodedJpeg> DecodeJpeg(const std::string& bytes, JpegOutput output);

}  // namespace testsupport
