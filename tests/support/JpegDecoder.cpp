/*
 * Decodes an in-memory JPEG into tightly packed gray or RGB rows with libjpeg. It returns nothing
 * when libjpeg reports an error, rather than letting libjpeg end the process.
 */
#include "tests/support/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace testsupport {
namespace {

// libjpeg reports errors through a callback that must not return: it jumps back to the reader.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// err points at errors.base, the first member of ErrorManager, so this cast reaches the jump
// buffer stored beside it.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }

}  // namespace

std::optional<DecodedJpeg> DecodeJpeg(const std::string& bytes, JpegOutput output) {
  jpeg_decompress_struct cinfo{};
  ErrorManager errors{};
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  DecodedJpeg image;
  // setjmp returns 0 when first set. Any later libjpeg error jumps back here with 1, and the
  // decoder is then destroyed and nothing is returned.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return std::nullopt;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Must be set after reading the header and before start_decompress, which fixes the output size
  // and components from it.
  cinfo.out_color_space = output == JpegOutput::Gray ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  image.width = static_cast<int>(cinfo.output_width);
  image.height = static_cast<int>(cinfo.output_height);
  image.channels = output == JpegOutput::Gray ? 1 : 3;
  // Rows carry no padding: a 4-pixel RGB row is 4 × 3 = 12 bytes.
  const size_t stride = static_cast<size_t>(image.width) * static_cast<size_t>(image.channels);
  image.samples.assign(stride * static_cast<size_t>(image.height), 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    // output_scanline advances with each row read, so every call fills the next row of samples.
    JSAMPROW row = image.samples.data() + static_cast<size_t>(cinfo.output_scanline) * stride;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return image;
}

}  // namespace testsupport
