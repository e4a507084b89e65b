#pragma once
// A small PNG writer for the layer's own icons: 8-bit RGBA, compressed by zlib.

#include <cstdint>
#include <string>
#include <vector>

namespace graphics {

// rgba: width * height pixels, rows top to bottom, each 0xAABBGGRR (red in the lowest byte).
// Throws EOutOfResources when zlib cannot get the memory it needs.
std::string EncodePng(int width, int height, const std::vector<std::uint32_t>& rgba);

}  // namespace graphics
