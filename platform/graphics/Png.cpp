#include "platform/graphics/Png.h"

#include <zlib.h>

#include "platform/graphics/Graphic.h"

namespace graphics {

namespace {

void PutBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

const Bytef* BytesOf(const std::string& text) { return reinterpret_cast<const Bytef*>(text.data()); }

// A chunk's CRC covers its type and its data, not its length.
void PutChunk(std::string& out, const std::string& type, const std::string& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  out += type;
  out += data;
  uLong crc = crc32(0L, BytesOf(type), static_cast<uInt>(type.size()));
  crc = crc32(crc, BytesOf(data), static_cast<uInt>(data.size()));
  PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

// The IDAT stream. The icons are made once and go out with every page, so they take zlib's best.
std::string Compressed(const std::string& raw) {
  uLongf size = compressBound(raw.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, BytesOf(raw), raw.size(), Z_BEST_COMPRESSION) != Z_OK)
    throw EOutOfResources("Out of memory while writing a PNG image");
  out.resize(size);
  return out;
}

}  // namespace

std::string EncodePng(int width, int height, const std::vector<std::uint32_t>& rgba) {
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (1 + static_cast<size_t>(width) * 4));
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // filter: none
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = rgba[static_cast<size_t>(y) * width + x];
      for (int shift = 0; shift < 32; shift += 8) raw += static_cast<char>((p >> shift) & 0xFF);
    }
  }
  std::string header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", Compressed(raw));
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace graphics
