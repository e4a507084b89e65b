#pragma once
// A small PNG writer for the layer's own icons: 8-bit RGBA, stored (uncompressed) deflate blocks.

#include <cstdint>
#include <string>
#include <vector>

namespace graphics {

// rgba: width * height pixels, rows top to bottom, each 0xAABBGGRR (red in the lowest byte).
std::string EncodePng(int width, int height, const std::vector<std::uint32_t>& rgba);

}  // namespace graphics
