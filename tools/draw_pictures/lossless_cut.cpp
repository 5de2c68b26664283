/*
 * Copies a range of a JPEG's quantized DCT blocks into a new JPEG, so no pixel is decoded or
 * rounded again. The block width is read first, because a cut can only start on a block group's
 * edge. Then a reader loads the coefficients, a compressor takes over its parameters with a new
 * width, and the blocks are moved component by component before the compressor encodes them into
 * memory.
 */
#include "tools/draw_pictures/lossless_cut.h"

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace larkbox::pictures {
namespace {

// A decompressor reading the bytes, its header read. libjpeg's standard error handler
// prints the library's message and ends the tool.
class JpegReader final {
 public:
  explicit JpegReader(const QByteArray& jpeg) {
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    // libjpeg reads straight from these bytes without copying them, so the array must outlive the
    // reader.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
  }
  ~JpegReader() { jpeg_destroy_decompress(&info); }
  // info.err points into this very object, so a copy would keep using the first one's error
  // handler.
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  jpeg_decompress_struct info{};

 private:
  jpeg_error_mgr errors{};
};

int blockWidth(const jpeg_decompress_struct& info) { return info.max_h_samp_factor * DCTSIZE; }

}  // namespace

int jpegBlockWidth(const QByteArray& jpeg) {
  // An empty or foreign file is turned away here, since libjpeg would end the tool on it.
  if (jpeg.size() < 3 || static_cast<unsigned char>(jpeg[0]) != 0xFF ||
      static_cast<unsigned char>(jpeg[1]) != 0xD8)
    return 0;
  JpegReader reader(jpeg);
  return blockWidth(reader.info);
}

QByteArray cutColumnsLosslessly(const QByteArray& jpeg, int left, int width) {
  const int block = jpegBlockWidth(jpeg);
  if (block == 0 || left < 0 || width <= 0 || left % block != 0) return {};
  JpegReader reader(jpeg);
  jpeg_decompress_struct& source = reader.info;
  if (static_cast<JDIMENSION>(left + width) > source.image_width) return {};
  jvirt_barray_ptr* sourceBlocks = jpeg_read_coefficients(&source);

  jpeg_compress_struct cut{};
  jpeg_error_mgr errors{};
  cut.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cut);
  jpeg_copy_critical_parameters(&source, &cut);
  cut.image_width = static_cast<JDIMENSION>(width);
  cut.density_unit = source.density_unit;
  cut.X_density = source.X_density;
  cut.Y_density = source.Y_density;
  // Each component's blocks for whole block groups (a group is blockWidth pixels wide
  // and holds h_samp_factor blocks of the component side by side).
  const int groups = (width + block - 1) / block;
  jvirt_barray_ptr cutBlocks[MAX_COMPONENTS] = {};
  for (int c = 0; c < source.num_components; ++c) {
    const jpeg_component_info& component = source.comp_info[c];
    const auto rowsPerGroup = static_cast<JDIMENSION>(component.v_samp_factor);
    // Heights are rounded up to whole groups, as rows are accessed a group at a time: 29 rows with
    // a vertical factor of 2 reserve 30.
    cutBlocks[c] = (*cut.mem->request_virt_barray)(
        reinterpret_cast<j_common_ptr>(&cut), JPOOL_IMAGE, FALSE,
        static_cast<JDIMENSION>(groups * component.h_samp_factor),
        (component.height_in_blocks + rowsPerGroup - 1) / rowsPerGroup * rowsPerGroup,
        rowsPerGroup);
  }
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cut, &bytes, &size);
  // This allocates the requested arrays and sets the cut's width_in_blocks, which the copy below
  // needs; the coefficients are only encoded by jpeg_finish_compress.
  jpeg_write_coefficients(&cut, cutBlocks);
  for (int c = 0; c < source.num_components; ++c) {
    const jpeg_component_info& component = cut.comp_info[c];
    // With left 32 and block 16, a component of factor 2 starts at its block 4, one of factor 1 at
    // block 2.
    const auto firstColumn = static_cast<JDIMENSION>(left / block * component.h_samp_factor);
    const JDIMENSION rows = source.comp_info[c].height_in_blocks;
    const auto step = static_cast<JDIMENSION>(component.v_samp_factor);
    for (JDIMENSION row = 0; row < rows; row += step) {
      JBLOCKARRAY from = (*source.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&source),
                                                           sourceBlocks[c], row, step, FALSE);
      JBLOCKARRAY to = (*cut.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cut),
                                                      cutBlocks[c], row, step, TRUE);
      for (JDIMENSION r = 0; r < step && row + r < rows; ++r) {
        std::memcpy(to[r][0], from[r][firstColumn], sizeof(JBLOCK) * component.width_in_blocks);
      }
    }
  }
  jpeg_finish_compress(&cut);
  jpeg_destroy_compress(&cut);
  jpeg_finish_decompress(&source);
  QByteArray result(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
  // jpeg_mem_dest's buffer comes from malloc and outlives the compressor, so it is freed here.
  std::free(bytes);
  return result;
}

}  // namespace larkbox::pictures
