#include "platform/graphics/Jpeg.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>


namespace graphics {
namespace {

constexpr size_t OutputChunk = 16 * 1024;
constexpr JDIMENSION RowsPerWrite = 32;

// A TColor pixel (0x00BBGGRR) is, byte by byte in memory, red, green, blue and an unused byte:
// libjpeg reads the bitmap's rows as they are, without a converted copy.
constexpr int PixelComponents = 4;
constexpr J_COLOR_SPACE PixelColorSpace = std::endian::native == std::endian::little ? JCS_EXT_RGBX : JCS_EXT_XBGR;
static_assert(sizeof(TColor) == PixelComponents);

// libjpeg's default error handler ends the process; this one jumps back to Compress, which turns
// the message into an exception once no libjpeg frame is left on the stack.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Appends the compressed bytes to a string in chunks.
struct Destination {
  jpeg_destination_mgr base;
  std::string* out;
  std::vector<JOCTET> chunk;
  bool outOfMemory = false;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

void OutputMessage(j_common_ptr) {}  // warnings are not printed to stderr

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  dest->base.next_output_byte = dest->chunk.data();
  dest->base.free_in_buffer = dest->chunk.size();
}

// Appends `count` bytes of the chunk; false when the string cannot grow.
bool Flush(Destination* dest, size_t count) {
  try {
    dest->out->append(reinterpret_cast<const char*>(dest->chunk.data()), count);
    return true;
  } catch (const std::bad_alloc&) {
    dest->outOfMemory = true;
    return false;
  }
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  // The error exit is taken outside the catch block: longjmp must not leave a handler.
  if (!Flush(dest, dest->chunk.size())) (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
  InitDestination(cinfo);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  if (!Flush(dest, dest->chunk.size() - dest->base.free_in_buffer))
    (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
}

// Releases libjpeg's memory on every path, the error path included.
struct CompressGuard {
  jpeg_compress_struct* cinfo;
  ~CompressGuard() { jpeg_destroy_compress(cinfo); }
};

// Runs the compression; false when libjpeg reported an error (its text in errors.message). Only
// objects with trivial destructors are made between setjmp and the end, so the jump skips nothing.
bool Compress(jpeg_compress_struct& cinfo, ErrorManager& errors, Destination& dest, const TBitmap& bitmap,
              int quality) {
  if (setjmp(errors.jump)) return false;
  jpeg_create_compress(&cinfo);
  cinfo.dest = &dest.base;
  cinfo.image_width = static_cast<JDIMENSION>(bitmap.Width());
  cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height());
  cinfo.input_components = PixelComponents;
  cinfo.in_color_space = PixelColorSpace;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // No chroma subsampling: coloured edges (a dark module on a coloured background, glyphs) stay sharp.
  for (int i = 0; i < cinfo.num_components; ++i) {
    cinfo.comp_info[i].h_samp_factor = 1;
    cinfo.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  JSAMPROW rows[RowsPerWrite];
  while (cinfo.next_scanline < cinfo.image_height) {
    const JDIMENSION first = cinfo.next_scanline;
    const JDIMENSION count = std::min(RowsPerWrite, cinfo.image_height - first);
    // libjpeg only reads the rows it is given.
    for (JDIMENSION r = 0; r < count; ++r)
      rows[r] = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(bitmap.ScanLine(static_cast<int>(first + r))));
    jpeg_write_scanlines(&cinfo, rows, count);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

}  // namespace

std::string SaveJpeg(const TBitmap& bitmap, int quality) {
  if (quality < 1 || quality > 100)
    throw rtl::ERangeError("JPEG quality " + std::to_string(quality) + " is outside 1 to 100");
  std::string out;
  if (bitmap.Empty()) return out;

  jpeg_compress_struct cinfo{};
  ErrorManager errors{};
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  errors.base.output_message = OutputMessage;

  Destination dest{};
  dest.base.init_destination = InitDestination;
  dest.base.empty_output_buffer = EmptyOutputBuffer;
  dest.base.term_destination = TermDestination;
  dest.out = &out;
  dest.chunk.resize(OutputChunk);

  CompressGuard guard{&cinfo};
  if (!Compress(cinfo, errors, dest, bitmap, quality)) {
    if (dest.outOfMemory) throw EOutOfResources("Out of memory while writing a JPEG image");
    throw EInvalidGraphicOperation(std::string("Cannot write the JPEG image: ") + errors.message);
  }
  return out;
}

}  // namespace graphics
