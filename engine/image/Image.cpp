#include "engine/image/Image.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

namespace quorin::engine {
namespace {

std::atomic<int64_t> maxDecodePixels{int64_t{64} * 1024 * 1024};
constexpr int kMaxSide = 8192;
// The memory the JPEG decoder may take for its own work beside the picture.
constexpr int64_t kMaxDecodeBytes = int64_t{512} << 20;
// Chunks of a PNG other than its pixel data (text, colour profile, camera data) are kept whole
// while decoding: one over 4 MiB is skipped unread, and a picture whose kept chunks come to
// more than 16 MiB is refused.
constexpr size_t kMaxPngChunk = size_t{4} << 20;
constexpr size_t kMaxPngChunkCache = size_t{16} << 20;

// A progressive JPEG may hold any number of scans, each a pass over the whole picture; real ones
// hold about ten, so past this many the file is refused rather than decoded for minutes.
constexpr int kMaxJpegScans = 500;

// The JPEG library reports errors through its error manager: ours jumps back to the decode call,
// and takes warnings (damaged entropy data, a cut file) as errors too, so a damaged picture is
// refused instead of shown with grey blocks.
struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void JpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0) JpegFail(cinfo);  // a warning: the data is damaged
}

void JpegSilent(j_common_ptr) {}

void JpegProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->is_decompressor && d->input_scan_number > kMaxJpegScans) JpegFail(cinfo);
}

enum class JpegStep { Failed, TooLarge, Done };

// Decodes JPEG bytes into `rgba` (4 bytes a pixel). The header is read first; the picture is
// decoded only when `accept(width, height)` agrees. No object with a destructor lives in this
// frame, as the library's errors return here through longjmp.
JpegStep DecodeJpeg(std::string_view bytes, bool (*accept)(int64_t, int64_t), int& width, int& height,
                    std::vector<uint8_t>& rgba) {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  jpeg_progress_mgr progress;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = JpegFail;
  err.base.emit_message = JpegMessage;
  err.base.output_message = JpegSilent;
  volatile JpegStep result = JpegStep::Failed;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return result;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = static_cast<long>(kMaxDecodeBytes);
  progress.progress_monitor = JpegProgress;
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) JpegFail(reinterpret_cast<j_common_ptr>(&cinfo));
  if (cinfo.image_width == 0 || cinfo.image_height == 0) JpegFail(reinterpret_cast<j_common_ptr>(&cinfo));
  if (!accept(cinfo.image_width, cinfo.image_height)) {
    result = JpegStep::TooLarge;
    JpegFail(reinterpret_cast<j_common_ptr>(&cinfo));
  }
  // Four-ink pictures come out as inks and are turned into RGB below; every other colour space
  // the library converts to RGBA itself.
  const bool inks = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = inks ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 4) JpegFail(reinterpret_cast<j_common_ptr>(&cinfo));
  const size_t stride = static_cast<size_t>(cinfo.output_width) * 4;
  rgba.assign(stride * cinfo.output_height, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgba.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  if (inks) {
    // Files that carry inks store them inverted (as the Adobe marker says): 255 is no ink.
    const bool inverted = cinfo.saw_Adobe_marker;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
      int c = rgba[i], m = rgba[i + 1], y = rgba[i + 2], k = rgba[i + 3];
      if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
      rgba[i] = static_cast<uint8_t>(c * k / 255);
      rgba[i + 1] = static_cast<uint8_t>(m * k / 255);
      rgba[i + 2] = static_cast<uint8_t>(y * k / 255);
      rgba[i + 3] = 255;
    }
  }
  width = static_cast<int>(cinfo.output_width);
  height = static_cast<int>(cinfo.output_height);
  jpeg_destroy_decompress(&cinfo);
  return JpegStep::Done;
}

// Reads only the frame header of JPEG bytes; false when there is none to read.
bool JpegSize(std::string_view bytes, int& width, int& height) {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = JpegFail;
  err.base.emit_message = JpegMessage;
  err.base.output_message = JpegSilent;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) JpegFail(reinterpret_cast<j_common_ptr>(&cinfo));
  width = static_cast<int>(cinfo.image_width);
  height = static_cast<int>(cinfo.image_height);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// True when a w x h picture is within the decode limits (side and pixels).
bool WithinLimits(int64_t w, int64_t h) {
  return w <= kMaxSide && h <= kMaxSide && w * h <= maxDecodePixels.load();
}

enum class PngStep { Failed, TooLarge, Done };

// A libspng context, freed when it goes.
struct PngContext {
  explicit PngContext(int flags) : ctx(spng_ctx_new(flags)) {}
  ~PngContext() { spng_ctx_free(ctx); }
  PngContext(const PngContext&) = delete;
  PngContext& operator=(const PngContext&) = delete;
  spng_ctx* ctx;
};

// Decodes PNG bytes into `rgba` (8 bits a channel, transparency applied, no gamma change): the
// header first, the pixels only when it is within the limits, then the chunks up to the end
// chunk, so a cut file is refused.
PngStep DecodePng(std::string_view bytes, int& width, int& height, std::vector<uint8_t>& rgba) {
  PngContext png(0);
  if (!png.ctx || spng_set_png_buffer(png.ctx, bytes.data(), bytes.size()) != 0) return PngStep::Failed;
  spng_set_image_limits(png.ctx, kMaxSide, kMaxSide);
  spng_set_chunk_limits(png.ctx, kMaxPngChunk, kMaxPngChunkCache);
  spng_ihdr ihdr{};
  const int header = spng_get_ihdr(png.ctx, &ihdr);
  if (header == SPNG_EUSER_WIDTH || header == SPNG_EUSER_HEIGHT) return PngStep::TooLarge;
  if (header != 0 || ihdr.width == 0 || ihdr.height == 0) return PngStep::Failed;
  if (!WithinLimits(ihdr.width, ihdr.height)) return PngStep::TooLarge;
  size_t size = 0;
  if (spng_decoded_image_size(png.ctx, SPNG_FMT_RGBA8, &size) != 0 ||
      size != static_cast<size_t>(ihdr.width) * ihdr.height * 4)
    return PngStep::Failed;
  std::vector<uint8_t> pixels(size);
  int rc = spng_decode_image(png.ctx, pixels.data(), pixels.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
  if (rc == 0) rc = spng_decode_chunks(png.ctx);
  if (rc == SPNG_ECHUNK_LIMITS) return PngStep::TooLarge;
  if (rc != 0) return PngStep::Failed;
  width = static_cast<int>(ihdr.width);
  height = static_cast<int>(ihdr.height);
  rgba = std::move(pixels);
  return PngStep::Done;
}

void PutBe32(std::string& out, uint32_t v) {
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
  out.append(b, 4);
}

// Appends one PNG chunk: length, type, data and the CRC over type and data.
void PutChunk(std::string& out, const char* type, const unsigned char* data, size_t size) {
  PutBe32(out, static_cast<uint32_t>(size));
  const size_t at = out.size();
  out.append(type, 4);
  if (size) out.append(reinterpret_cast<const char*>(data), size);
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + at), static_cast<uInt>(size + 4));
  PutBe32(out, static_cast<uint32_t>(crc));
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Writes a row filtered with filter `Type` (0 none .. 4 Paeth) into `out` (one byte per
// channel) and returns the sum of the filtered bytes read as signed.
template <int Type>
inline uint8_t Filtered(int x, int a, int b, int c) {
  int pred = 0;
  if constexpr (Type == 1) pred = a;
  if constexpr (Type == 2) pred = b;
  if constexpr (Type == 3) pred = (a + b) >> 1;
  if constexpr (Type == 4) pred = Paeth(a, b, c);
  return static_cast<uint8_t>(x - pred);
}

// Writes a row filtered with filter `Type` (0 none .. 4 Paeth) into `out` (one byte per
// channel) and returns the sum of the filtered bytes read as signed; stops (with a sum of at
// least `limit`, and the row unfinished) once the sum reaches `limit`, where the row can no
// longer be the best.
template <int Type>
uint64_t FilterRow(const uint8_t* row, const uint8_t* above, size_t n, uint8_t* out, uint64_t limit) {
  auto weight = [](uint8_t b) { return static_cast<uint64_t>(std::abs(static_cast<int>(static_cast<int8_t>(b)))); };
  uint64_t cost = 0;
  const size_t first = std::min<size_t>(4, n);
  for (size_t i = 0; i < first; ++i) cost += weight(out[i] = Filtered<Type>(row[i], 0, above[i], 0));
  constexpr size_t kStretch = 256;  // bytes between looks at the sum
  for (size_t at = first; at < n; at += kStretch) {
    if (cost >= limit) return cost;
    const size_t end = std::min(n, at + kStretch);
    for (size_t i = at; i < end; ++i) cost += weight(out[i] = Filtered<Type>(row[i], row[i - 4], above[i], above[i - 4]));
  }
  return cost;
}

// An RGBA8 PNG written here rather than by libspng, whose filter choice tries every filter on
// every row (a third more time for the local services' pictures): each row takes the first
// filter whose bytes, read as signed, sum smallest, and the filtered rows are deflated by zlib
// at its fast level, row by row straight into the data
// chunk: besides the pixels and the file, an encoding holds one row and zlib's window, not a
// filtered copy of the picture and a zeroed buffer of its size for the deflated bytes (a full
// HD picture's two 8 MB). The bytes are the same as deflating the filtered picture at once.
bool EncodePng(const std::vector<uint8_t>& pixels, int width, int height, std::string& out) {
  const size_t stride = static_cast<size_t>(width) * 4;
  static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  out.assign(kSignature, 8);
  std::string header;
  PutBe32(header, static_cast<uint32_t>(width));
  PutBe32(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, adaptive, no interlace
  PutChunk(out, "IHDR", reinterpret_cast<const unsigned char*>(header.data()), header.size());

  const size_t lengthAt = out.size();
  PutBe32(out, 0);  // the data's length, once known
  out.append("IDAT", 4);
  const size_t dataAt = out.size();
  z_stream z{};
  if (deflateInit(&z, 3) != Z_OK) return false;
  // Deflated bytes come through one piece of memory and are appended as they come (growing the
  // file by a zeroed piece for each row would clear far more bytes than it keeps).
  constexpr size_t kPiece = 64 * 1024;
  std::vector<Bytef> piece(kPiece);
  auto deflateInto = [&](int flush) {
    int rc;
    do {
      z.next_out = piece.data();
      z.avail_out = static_cast<uInt>(kPiece);
      rc = deflate(&z, flush);
      out.append(reinterpret_cast<const char*>(piece.data()), kPiece - z.avail_out);
      if (rc == Z_STREAM_ERROR) return false;
    } while (flush == Z_FINISH ? rc != Z_STREAM_END : z.avail_out == 0);
    return true;
  };
  std::vector<uint8_t> line(stride + 1), trial(stride), zeros(stride, 0);
  using Filter = uint64_t (*)(const uint8_t*, const uint8_t*, size_t, uint8_t*, uint64_t);
  static constexpr Filter kFilters[5] = {FilterRow<0>, FilterRow<1>, FilterRow<2>, FilterRow<3>, FilterRow<4>};
  bool ok = true;
  for (int y = 0; y < height && ok; ++y) {
    const uint8_t* row = pixels.data() + stride * static_cast<size_t>(y);
    const uint8_t* above = y > 0 ? row - stride : zeros.data();
    uint64_t best = UINT64_MAX;
    for (int type = 0; type < 5 && best > 0; ++type) {
      const uint64_t cost = kFilters[type](row, above, stride, trial.data(), best);
      if (cost < best) {
        best = cost;
        line[0] = static_cast<uint8_t>(type);
        std::memcpy(line.data() + 1, trial.data(), stride);
      }
    }
    z.next_in = line.data();
    z.avail_in = static_cast<uInt>(line.size());
    ok = deflateInto(Z_NO_FLUSH);
  }
  if (ok) {
    z.next_in = nullptr;
    z.avail_in = 0;
    ok = deflateInto(Z_FINISH);
  }
  deflateEnd(&z);
  if (!ok) return false;
  const size_t size = out.size() - dataAt;
  for (int i = 0; i < 4; ++i) out[lengthAt + i] = static_cast<char>(static_cast<uint32_t>(size) >> (24 - 8 * i));
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + lengthAt + 4), static_cast<uInt>(size + 4));
  PutBe32(out, static_cast<uint32_t>(crc));
  PutChunk(out, "IEND", nullptr, 0);
  return true;
}

// The library's errors return to the encode call through the same jump as decoding's.
bool EncodeJpeg(const std::vector<uint8_t>& pixels, int width, int height, int quality, std::string& out) {
  jpeg_compress_struct cinfo;
  JpegErrorManager err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = JpegFail;
  err.base.output_message = JpegSilent;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_RGBA;  // the alpha byte is skipped
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t stride = static_cast<size_t>(width) * 4;
  while (cinfo.next_scanline < cinfo.image_height) {
    // The library takes rows as writable pointers but only reads them.
    auto* row = const_cast<JSAMPLE*>(pixels.data() + stride * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  out.assign(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return true;
}

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  return std::equal(s.end() - static_cast<std::ptrdiff_t>(n), s.end(), suffix,
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

const char* ToString(ImageError error) {
  switch (error) {
    case ImageError::None: return "none";
    case ImageError::Empty: return "empty";
    case ImageError::UnknownFormat: return "unknown format";
    case ImageError::Corrupt: return "corrupt";
    case ImageError::TooLarge: return "too large";
    case ImageError::EncodeFailed: return "encode failed";
    case ImageError::Io: return "file error";
  }
  return "?";
}

Image::Image(int width, int height, Color32 fill) {
  if (width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
  pixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  Fill(fill);
}

Color32 Image::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::SetPixel(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

void Image::Fill(Color32 c) {
  for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
    pixels_[i] = c.r;
    pixels_[i + 1] = c.g;
    pixels_[i + 2] = c.b;
    pixels_[i + 3] = c.a;
  }
}

ImageFormat Image::DetectFormat(std::string_view b) {
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 8 && std::memcmp(b.data(), kPng, 8) == 0) return ImageFormat::Png;
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
      static_cast<unsigned char>(b[2]) == 0xFF)
    return ImageFormat::Jpeg;
  return ImageFormat::Unknown;
}

// The header is read first: pictures wider or higher than 8192 or over MaxDecodePixels() give
// TooLarge before any pixel memory is taken, as do a JPEG needing more than 512 MiB of working
// memory and a PNG chunk over its limit; a PNG whose chunks claim more bytes than it has, or
// that ends before its end chunk, gives Corrupt. JPEGs go through libjpeg-turbo, PNGs through
// libspng with its image and chunk limits.
ImageError Image::Decode(std::string_view bytes, Image& out) {
  if (bytes.empty()) return ImageError::Empty;
  // Only the two formats the app uses reach a decoder.
  const ImageFormat format = DetectFormat(bytes);
  if (format == ImageFormat::Unknown) return ImageError::UnknownFormat;
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return ImageError::TooLarge;
  if (format == ImageFormat::Jpeg) {
    Image img;
    switch (DecodeJpeg(bytes, WithinLimits, img.width_, img.height_, img.pixels_)) {
      case JpegStep::Failed: return ImageError::Corrupt;
      case JpegStep::TooLarge: return ImageError::TooLarge;
      case JpegStep::Done: break;
    }
    out = std::move(img);
    return ImageError::None;
  }
  Image img;
  switch (DecodePng(bytes, img.width_, img.height_, img.pixels_)) {
    case PngStep::Failed: return ImageError::Corrupt;
    case PngStep::TooLarge: return ImageError::TooLarge;
    case PngStep::Done: break;
  }
  out = std::move(img);
  return ImageError::None;
}

ImageError Image::ReadSize(std::string_view bytes, int& width, int& height) {
  if (bytes.empty()) return ImageError::Empty;
  const ImageFormat format = DetectFormat(bytes);
  if (format == ImageFormat::Unknown) return ImageError::UnknownFormat;
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return ImageError::TooLarge;
  int w = 0, h = 0;
  if (format == ImageFormat::Jpeg) {
    if (!JpegSize(bytes, w, h)) return ImageError::Corrupt;
  } else {
    // A size over the side limit is a size all the same: only the header's own faults count.
    PngContext png(0);
    spng_ihdr ihdr{};
    if (!png.ctx || spng_set_png_buffer(png.ctx, bytes.data(), bytes.size()) != 0 ||
        spng_get_ihdr(png.ctx, &ihdr) != 0 || ihdr.width > INT_MAX || ihdr.height > INT_MAX)
      return ImageError::Corrupt;
    w = static_cast<int>(ihdr.width);
    h = static_cast<int>(ihdr.height);
  }
  if (w <= 0 || h <= 0) return ImageError::Corrupt;
  width = w;
  height = h;
  return ImageError::None;
}

ImageError Image::Encode(const Image& image, ImageFormat format, std::string& out, int jpegQuality) {
  if (image.Empty() || image.pixels_.size() != static_cast<size_t>(image.width_) * image.height_ * 4)
    return ImageError::Empty;
  std::string bytes;
  bool ok = false;
  if (format == ImageFormat::Jpeg) {
    ok = EncodeJpeg(image.pixels_, image.width_, image.height_, std::clamp(jpegQuality, 1, 100), bytes);
  } else if (format == ImageFormat::Png) {
    ok = EncodePng(image.pixels_, image.width_, image.height_, bytes);
  } else {
    return ImageError::UnknownFormat;
  }
  if (!ok || bytes.empty()) return ImageError::EncodeFailed;
  out = std::move(bytes);
  return ImageError::None;
}

std::string Image::EncodeToPNG() const {
  std::string out;
  Encode(*this, ImageFormat::Png, out);
  return out;
}

std::vector<std::string> Image::EncodeAllToPNG(size_t count, const std::function<Image(size_t)>& draw) {
  std::vector<std::string> out(count);
  const size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
  // Each thread draws a picture and encodes it before it takes the next: no more pictures'
  // pixels are held at once than there are threads.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < count;) out[i] = draw(i).EncodeToPNG();
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < std::min(threads, count); ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no thread to be had: the rest are done here
    }
  }
  work();
  for (std::thread& h : helpers) h.join();
  return out;
}

std::string Image::EncodeToJPG(int quality) const {
  std::string out;
  Encode(*this, ImageFormat::Jpeg, out, quality);
  return out;
}

ImageError Image::LoadFile(const std::string& path, Image& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return ImageError::Io;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return ImageError::Io;
  return Decode(bytes, out);
}

ImageError Image::SaveFile(const std::string& path) const {
  ImageFormat format = EndsWith(path, ".jpg") || EndsWith(path, ".jpeg") ? ImageFormat::Jpeg : ImageFormat::Png;
  std::string bytes;
  if (ImageError e = Encode(*this, format, bytes); e != ImageError::None) return e;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return ImageError::Io;
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();
  return f ? ImageError::None : ImageError::Io;
}

void Image::SetMaxDecodePixels(int64_t pixels) { maxDecodePixels.store(std::max<int64_t>(1, pixels)); }

int64_t Image::MaxDecodePixels() { return maxDecodePixels.load(); }

}  // namespace quorin::engine
