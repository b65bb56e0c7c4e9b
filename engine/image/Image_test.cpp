#include "engine/image/Image.h"

#include <gtest/gtest.h>

#include <atomic>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <spng.h>
#include <zlib.h>

#include "engine/image/Texture2D.h"

namespace quorin::engine {
namespace {

Image Gradient(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.SetPixel(x, y, {static_cast<uint8_t>(x * 255 / std::max(1, w - 1)),
                          static_cast<uint8_t>(y * 255 / std::max(1, h - 1)), 128,
                          static_cast<uint8_t>((x + y) % 2 ? 255 : 64)});
  return img;
}

// The JPEG with its frame header claiming another size.
std::string JpegClaiming(const std::string& jpg, uint16_t w, uint16_t h) {
  std::string b = jpg;
  const size_t sof = b.find("\xFF\xC0");
  if (sof == std::string::npos || sof + 9 > b.size()) return b;
  b[sof + 5] = static_cast<char>(h >> 8);
  b[sof + 6] = static_cast<char>(h & 255);
  b[sof + 7] = static_cast<char>(w >> 8);
  b[sof + 8] = static_cast<char>(w & 255);
  return b;
}

uint32_t Get32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 | static_cast<uint8_t>(s[at + 3]);
}

// Big-endian 32-bit write, for hand-made PNG headers.
void Put32(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v >> 24);
  s[at + 1] = static_cast<char>(v >> 16);
  s[at + 2] = static_cast<char>(v >> 8);
  s[at + 3] = static_cast<char>(v);
}

// The JPEG with every byte of its entropy-coded data after the scan header replaced by `fill`
// (0xFF 0x00 is a stuffed byte of ones: no valid Huffman code), up to its end marker.
std::string GarbleScan(const std::string& jpg, std::string_view fill) {
  std::string b = jpg;
  const size_t sos = b.find("\xFF\xDA");
  if (sos == std::string::npos || sos + 4 > b.size()) return b;
  const size_t start = sos + 2 + (static_cast<unsigned char>(b[sos + 2]) << 8 | static_cast<unsigned char>(b[sos + 3]));
  for (size_t i = start; i + 2 < b.size(); ++i) b[i] = fill[(i - start) % fill.size()];
  return b;
}

// A w x h JPEG in a colour space our own encoder does not write (grey, or inks with the Adobe
// marker that stores them inverted), every pixel `sample`.
std::string LibJpeg(J_COLOR_SPACE space, int components, int w, int h, std::vector<uint8_t> sample) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = components;
  c.in_color_space = space;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row;
  for (int x = 0; x < w; ++x) row.insert(row.end(), sample.begin(), sample.end());
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<char*>(buf), size);
  jpeg_destroy_compress(&c);
  std::free(buf);
  return out;
}

// A w x h PNG of another kind than our encoder writes, every row `row` repeated (with a palette
// and its transparency when `plte` is given).
std::string OtherPng(uint8_t colorType, uint8_t depth, int w, int h, const std::vector<uint8_t>& row,
                     const spng_plte* plte = nullptr, const spng_trns* trns = nullptr) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{static_cast<uint32_t>(w), static_cast<uint32_t>(h), depth, colorType, 0, 0, 0};
  spng_set_ihdr(ctx, &ihdr);
  if (plte) spng_set_plte(ctx, const_cast<spng_plte*>(plte));
  if (trns) spng_set_trns(ctx, const_cast<spng_trns*>(trns));
  std::vector<uint8_t> pixels;
  for (int y = 0; y < h; ++y) pixels.insert(pixels.end(), row.begin(), row.end());
  std::string out;
  if (spng_encode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
    size_t len = 0;
    int err = 0;
    void* buf = spng_get_png_buffer(ctx, &len, &err);
    out.assign(static_cast<const char*>(buf), len);
    std::free(buf);
  }
  spng_ctx_free(ctx);
  return out;
}

// Outside pictures come in every kind PNG has; each decodes to the same straight RGBA8.
TEST(ImageTest, PngOfEveryKindDecodesToRgba8) {
  spng_plte plte{};
  plte.n_entries = 2;
  plte.entries[0] = {10, 20, 30, 0};
  plte.entries[1] = {200, 100, 50, 0};
  spng_trns trns{};
  trns.n_type3_entries = 1;
  trns.type3_alpha[0] = 0;  // the first colour is clear
  struct Case {
    const char* what;
    std::string bytes;
    Color32 first, second;  // the first two pixels of a row
  } cases[] = {
      // Samples in the host's order (little-end first): 0xAB12, 0, 0xFFFF, 0x8000 | 0x0201, ...
      {"16-bit colour with alpha", OtherPng(6, 16, 2, 3, {0x12, 0xAB, 0, 0, 0xFF, 0xFF, 0, 0x80, 1, 2, 3, 4, 5, 6, 7, 8}),
       {0xAB, 0, 0xFF, 0x80}, {2, 4, 6, 8}},
      {"grey", OtherPng(0, 8, 2, 2, {90, 200}), {90, 90, 90, 255}, {200, 200, 200, 255}},
      {"grey with alpha", OtherPng(4, 8, 2, 2, {90, 10, 200, 255}), {90, 90, 90, 10}, {200, 200, 200, 255}},
      {"palette with transparency", OtherPng(3, 8, 2, 2, {0, 1}, &plte, &trns), {10, 20, 30, 0}, {200, 100, 50, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty());
    Image img;
    ASSERT_EQ(Image::Decode(c.bytes, img), ImageError::None);
    EXPECT_EQ(img.GetPixel(0, 1), c.first);
    EXPECT_EQ(img.GetPixel(1, 1), c.second);
  }
}

TEST(ImageTest, PngRoundTripIsExactAndKeepsAlpha) {
  Image src = Gradient(37, 11);
  std::string png = src.EncodeToPNG();
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(Image::DetectFormat(png), ImageFormat::Png);
  Image back;
  ASSERT_EQ(Image::Decode(png, back), ImageError::None);
  EXPECT_EQ(back, src);
  EXPECT_EQ(back.GetPixel(36, 10), src.GetPixel(36, 10));
  EXPECT_EQ(back.GetPixel(37, 0), Color32{});  // outside
}

// Every row filter is chosen somewhere among these: flat rows, smooth ramps, noise, one column.
TEST(ImageTest, PngRoundTripIsExactForEveryKindOfRow) {
  Image noise(61, 23);
  uint32_t seed = 12345;
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      noise.SetPixel(x, y, {static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
                            static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 11)});
    }
  // Noise over 600 x 400 deflates to some 400 KB: the data chunk is written in many pieces.
  Image wide(600, 400);
  for (int y = 0; y < wide.height(); ++y)
    for (int x = 0; x < wide.width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      wide.SetPixel(x, y, {static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(x), static_cast<uint8_t>(y), 255});
    }
  Image flat(200, 40);
  for (int y = 0; y < flat.height(); ++y)
    for (int x = 0; x < flat.width(); ++x) flat.SetPixel(x, y, {20, 40, 60, 255});
  const struct {
    const char* name;
    Image picture;
  } cases[] = {{"noise", noise}, {"flat", flat}, {"one column", Gradient(1, 30)}, {"one row", Gradient(50, 1)},
               {"large noise", wide}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string png = c.picture.EncodeToPNG();
    // Every chunk's length and CRC hold (readers that check them refuse the file otherwise).
    size_t at = 8, chunks = 0;
    while (at + 12 <= png.size()) {
      const uint32_t len = Get32(png, at);
      ASSERT_LE(at + 12 + len, png.size());
      const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(png.data() + at + 4), len + 4);
      EXPECT_EQ(Get32(png, at + 8 + len), static_cast<uint32_t>(crc)) << png.substr(at + 4, 4);
      at += 12 + len;
      ++chunks;
    }
    EXPECT_EQ(at, png.size());
    EXPECT_GE(chunks, 3u);
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
    Image back;
    ASSERT_EQ(Image::Decode(png, back), ImageError::None);
    EXPECT_EQ(back, c.picture);
  }
  // A flat picture deflates to a small fraction of its pixels.
  EXPECT_LT(flat.EncodeToPNG().size(), 200u * 40u * 4u / 20u);
}

// Pictures drawn and encoded on several threads give each picture's own bytes in the asked
// order, every picture drawn once, however many threads share them.
TEST(ImageTest, PicturesEncodedTogetherKeepTheirOrderAndBytes) {
  for (size_t count : {0u, 1u, 7u, 41u}) {
    SCOPED_TRACE(count);
    std::vector<std::atomic<int>> drawn(count);
    auto picture = [](size_t i) { return Gradient(3 + static_cast<int>(i % 9) * 17, 2 + static_cast<int>(i % 5) * 11); };
    const std::vector<std::string> png = Image::EncodeAllToPNG(count, [&](size_t i) {
      drawn[i].fetch_add(1);
      return picture(i);
    });
    ASSERT_EQ(png.size(), count);
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ(drawn[i].load(), 1) << i;
      EXPECT_EQ(png[i], picture(i).EncodeToPNG()) << i;
    }
  }
}

TEST(ImageTest, JpegRoundTripIsCloseAndOpaque) {
  Image src(16, 16, {200, 40, 90, 10});
  std::string jpg = src.EncodeToJPG(95);
  EXPECT_EQ(Image::DetectFormat(jpg), ImageFormat::Jpeg);
  Image back;
  ASSERT_EQ(Image::Decode(jpg, back), ImageError::None);
  ASSERT_EQ(back.width(), 16);
  ASSERT_EQ(back.height(), 16);
  Color32 p = back.GetPixel(8, 8);
  EXPECT_NEAR(p.r, 200, 6);
  EXPECT_NEAR(p.g, 40, 6);
  EXPECT_NEAR(p.b, 90, 6);
  EXPECT_EQ(p.a, 255);
}

TEST(ImageTest, JpegDecodesToThePicturesColours) {
  Image halves(16, 8, {220, 30, 30, 255});  // red on the left, blue on the right
  for (int y = 0; y < 8; ++y)
    for (int x = 8; x < 16; ++x) halves.SetPixel(x, y, {20, 40, 230, 255});
  struct Case {
    const char* what;
    std::string bytes;
    int x, y;
    Color32 want;
  } cases[] = {
      {"left half", halves.EncodeToJPG(95), 2, 4, {220, 30, 30, 255}},
      {"right half", halves.EncodeToJPG(95), 13, 4, {20, 40, 230, 255}},
      {"grey", LibJpeg(JCS_GRAYSCALE, 1, 8, 8, {90}), 4, 4, {90, 90, 90, 255}},
      // Inverted inks: no cyan, full magenta and yellow, no black, i.e. red.
      {"inks", LibJpeg(JCS_CMYK, 4, 8, 8, {255, 0, 0, 255}), 4, 4, {255, 0, 0, 255}},
  };
  for (auto& c : cases) {
    Image img;
    ASSERT_EQ(Image::Decode(c.bytes, img), ImageError::None) << c.what;
    const Color32 p = img.GetPixel(c.x, c.y);
    EXPECT_NEAR(p.r, c.want.r, 8) << c.what;
    EXPECT_NEAR(p.g, c.want.g, 8) << c.what;
    EXPECT_NEAR(p.b, c.want.b, 8) << c.what;
    EXPECT_EQ(p.a, 255) << c.what;
  }
}

TEST(ImageTest, BadBytesGiveAnErrorAndLeaveTheOutputAlone) {
  std::string png = Gradient(8, 8).EncodeToPNG();
  std::string jpg = Gradient(8, 8).EncodeToJPG();
  std::string hugePng = png;  // IHDR claims 10000 x 10000 (over the 64 M pixel limit)
  Put32(hugePng, 16, 10000);
  Put32(hugePng, 20, 10000);
  std::string zeroPng = png;
  Put32(zeroPng, 16, 0);
  std::string widePng = png;  // one row wider than any picture we take
  Put32(widePng, 16, 8193);
  Put32(widePng, 20, 1);
  std::string tallPng = png;  // one column higher than any picture we take
  Put32(tallPng, 16, 1);
  Put32(tallPng, 20, 8193);
  std::string badCrcPng = png;  // the header's check sum does not match it
  badCrcPng[29] = static_cast<char>(badCrcPng[29] ^ 1);
  // A text chunk of 5 MiB, over the limit for the chunks beside the pixels: skipped unread.
  std::string textPng = png.substr(0, 33);
  {
    std::string body = "Comment";
    body.push_back('\0');
    body.append(size_t{5} << 20, 'x');
    std::string chunk(4, '\0');
    Put32(chunk, 0, static_cast<uint32_t>(body.size()));
    chunk += "tEXt" + body;
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(body.size() + 4));
    chunk.append(4, '\0');
    Put32(chunk, chunk.size() - 4, static_cast<uint32_t>(crc));
    textPng += chunk + png.substr(33);
  }
  std::string claimingPng = png;  // a data chunk that claims 2 GiB in a file of a few hundred bytes
  const size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  Put32(claimingPng, idat - 4, 0x7FFFFF00u);
  const char gif[] = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
  struct Case {
    const char* what;
    std::string bytes;
    ImageError want;
  } cases[] = {
      {"empty", "", ImageError::Empty},
      {"text", "hello, not a picture", ImageError::UnknownFormat},
      {"gif is not accepted", std::string(gif, sizeof gif - 1), ImageError::UnknownFormat},
      {"png signature only", png.substr(0, 8), ImageError::Corrupt},
      {"png cut in its data", png.substr(0, png.size() / 2), ImageError::Corrupt},
      {"png with zero width", zeroPng, ImageError::Corrupt},
      {"png too large", hugePng, ImageError::TooLarge},
      {"png wider than the side limit", widePng, ImageError::TooLarge},
      {"png higher than the side limit", tallPng, ImageError::TooLarge},
      {"png header with a wrong check sum", badCrcPng, ImageError::Corrupt},
      {"png chunk longer than the file", claimingPng, ImageError::Corrupt},
      {"png without its end chunk", png.substr(0, png.size() - 12), ImageError::Corrupt},
      {"jpeg start marker only", jpg.substr(0, 4), ImageError::Corrupt},
      {"jpeg cut in its scan", jpg.substr(0, jpg.size() - 40), ImageError::Corrupt},
      {"jpeg scan of invalid codes", GarbleScan(jpg, std::string("\xFF\x00", 2)), ImageError::Corrupt},
      {"jpeg scan with a stray marker", GarbleScan(jpg, std::string("\x12\xFF\xC4\x00", 4)), ImageError::Corrupt},
      {"jpeg wider than the side limit", JpegClaiming(jpg, 9000, 8), ImageError::TooLarge},
      {"jpeg with zero height", JpegClaiming(jpg, 8, 0), ImageError::Corrupt},
  };
  for (auto& c : cases) {
    Image out(2, 2, {1, 2, 3, 4});
    Image before = out;
    EXPECT_EQ(Image::Decode(c.bytes, out), c.want) << c.what;
    EXPECT_EQ(out, before) << c.what;
  }
  Image withText;
  EXPECT_EQ(Image::Decode(textPng, withText), ImageError::None);
  EXPECT_EQ(withText, Gradient(8, 8));

  Image nothing;
  std::string bytes = "keep";
  EXPECT_EQ(Image::Encode(nothing, ImageFormat::Png, bytes), ImageError::Empty);
  EXPECT_EQ(bytes, "keep");
  EXPECT_EQ(nothing.EncodeToJPG(), "");
}

TEST(ImageTest, ReadSizeReadsOnlyTheHeader) {
  const std::string jpg = Gradient(24, 9).EncodeToJPG();
  struct Case {
    const char* what;
    std::string bytes;
    ImageError want;
    int w, h;
  } cases[] = {
      {"png", Gradient(37, 11).EncodeToPNG(), ImageError::None, 37, 11},
      {"jpeg", jpg, ImageError::None, 24, 9},
      {"jpeg cut in its scan", jpg.substr(0, jpg.size() - 40), ImageError::None, 24, 9},
      {"jpeg claiming 9000 x 8", JpegClaiming(jpg, 9000, 8), ImageError::None, 9000, 8},
      {"jpeg start marker only", jpg.substr(0, 4), ImageError::Corrupt, -1, -1},
      {"text", "not a picture", ImageError::UnknownFormat, -1, -1},
  };
  for (auto& c : cases) {
    int w = -1, h = -1;
    EXPECT_EQ(Image::ReadSize(c.bytes, w, h), c.want) << c.what;
    EXPECT_EQ(w, c.w) << c.what;
    EXPECT_EQ(h, c.h) << c.what;
  }
}

TEST(ImageTest, DecodeLimitRejectsBeforeDecoding) {
  for (const std::string& bytes : {Gradient(64, 64).EncodeToPNG(), Gradient(64, 64).EncodeToJPG()}) {
    int64_t saved = Image::MaxDecodePixels();
    Image::SetMaxDecodePixels(64 * 63);
    Image out;
    EXPECT_EQ(Image::Decode(bytes, out), ImageError::TooLarge);
    Image::SetMaxDecodePixels(saved);
    EXPECT_EQ(Image::Decode(bytes, out), ImageError::None);
    EXPECT_EQ(out.width(), 64);
  }
}

TEST(ImageTest, FilesRoundTripAndMissingFilesFail) {
  auto dir = std::filesystem::temp_directory_path() / ("quorin_image_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Image src = Gradient(5, 3);
  ASSERT_EQ(src.SaveFile((dir / "a.png").string()), ImageError::None);
  ASSERT_EQ(src.SaveFile((dir / "a.JPG").string()), ImageError::None);
  Image png, jpg;
  EXPECT_EQ(Image::LoadFile((dir / "a.png").string(), png), ImageError::None);
  EXPECT_EQ(png, src);
  EXPECT_EQ(Image::LoadFile((dir / "a.JPG").string(), jpg), ImageError::None);
  EXPECT_EQ(jpg.width(), 5);
  EXPECT_EQ(Image::LoadFile((dir / "missing.png").string(), png), ImageError::Io);
  EXPECT_EQ(src.SaveFile((dir / "no/such/dir/a.png").string()), ImageError::Io);
  std::filesystem::remove_all(dir);
}

TEST(ImageTest, TextureKeepsItsPictureOnBadBytesAndSpritesClipToIt) {
  auto tex = Texture2D::FromBytes(Gradient(10, 20).EncodeToPNG(), "flag_cn");
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 10);
  ImageError err = ImageError::None;
  EXPECT_EQ(Texture2D::FromBytes("garbage", "x", &err), nullptr);
  EXPECT_EQ(err, ImageError::UnknownFormat);

  uint64_t rev = tex->revision();
  EXPECT_EQ(tex->LoadImage("\x89PNG\r\n\x1a\n broken"), ImageError::Corrupt);
  EXPECT_EQ(tex->height(), 20);
  EXPECT_EQ(tex->revision(), rev);
  EXPECT_EQ(tex->LoadImage(Image(3, 4).EncodeToPNG()), ImageError::None);
  EXPECT_EQ(tex->height(), 4);
  EXPECT_GT(tex->revision(), rev);

  auto whole = Sprite::Create(tex);
  EXPECT_EQ(whole->name, "flag_cn");
  EXPECT_EQ(whole->texture, tex);
  EXPECT_EQ(whole->rect, (Rect{0, 0, 3, 4}));
  auto part = Sprite::Create(tex, Rect{2, 1, 10, 10}, "corner");
  EXPECT_EQ(part->rect, (Rect{2, 1, 1, 3}));
  auto none = Sprite::Create(nullptr, "empty");
  EXPECT_EQ(none->width(), 0);
}

// A texture's pixels are made when something first looks at them: until then a clear texture
// has its size, a decoded one its picture's size and its file's bytes; then the first is clear
// and the second the decoded picture, a copy taken before that looks the same, a picture set
// before that replaces them, and bytes that no longer decode at that moment (a lower limit
// since) leave a clear picture of the size. No size below 1 gives pixels.
TEST(ImageTest, TexturePixelsAreMadeWhenFirstLookedAt) {
  Texture2D clear(6, 3);
  EXPECT_EQ(clear.width(), 6);
  EXPECT_EQ(clear.height(), 3);
  const Texture2D& seen = clear;
  EXPECT_EQ(seen.image(), Image(6, 3));
  clear.image().SetPixel(1, 1, {9, 8, 7, 255});
  EXPECT_EQ(clear.image().GetPixel(1, 1), (Color32{9, 8, 7, 255}));

  const std::string png = Gradient(4, 5).EncodeToPNG();
  auto decoded = Texture2D::FromBytes(png, "g");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 4);
  EXPECT_EQ(decoded->height(), 5);
  Texture2D copy = *decoded;
  EXPECT_EQ(decoded->EncodeToPNG(), png);
  EXPECT_EQ(decoded->image(), Gradient(4, 5));
  EXPECT_EQ(copy.image(), Gradient(4, 5));

  Texture2D loaded(6, 3);
  EXPECT_EQ(loaded.LoadImage(Gradient(2, 7).EncodeToPNG()), ImageError::None);
  EXPECT_EQ(loaded.height(), 7);
  EXPECT_EQ(loaded.image(), Gradient(2, 7));
  auto replaced = Texture2D::FromBytes(png);
  replaced->SetImage(Gradient(3, 3));
  EXPECT_EQ(replaced->width(), 3);
  EXPECT_EQ(replaced->image(), Gradient(3, 3));

  auto limited = Texture2D::FromBytes(png);
  const int64_t limit = Image::MaxDecodePixels();
  Image::SetMaxDecodePixels(4);
  EXPECT_EQ(limited->image(), Image(4, 5));
  Image::SetMaxDecodePixels(limit);

  for (auto [w, h] : {std::pair{0, 4}, std::pair{4, -1}}) {
    Texture2D none(w, h);
    EXPECT_EQ(none.width(), 0);
    EXPECT_EQ(none.height(), 0);
    EXPECT_TRUE(none.image().Empty());
  }
}

}  // namespace
}  // namespace quorin::engine
