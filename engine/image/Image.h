// An RGBA8 picture in memory, and its PNG / JPEG decoding and encoding.
//
//   engine::Image img;
//   if (engine::Image::Decode(fileBytes, img) != engine::ImageError::None) return;  // bad file
//   img.SetPixel(0, 0, {255, 0, 0, 255});
//   std::string png = img.EncodeToPNG();
//
// Images are plain values; any thread may decode or encode its own images.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::engine {

// One RGBA pixel, 8 bits a channel.
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color32&) const = default;
};

enum class ImageFormat { Unknown, Png, Jpeg };

enum class ImageError {
  None,
  Empty,          // no bytes, or an image without pixels to encode
  UnknownFormat,  // the bytes are neither PNG nor JPEG
  Corrupt,        // the decoder rejected the data
  TooLarge,       // the picture exceeds the decode limit
  EncodeFailed,
  Io,             // the file could not be read or written
};

// A short English name of the error ("corrupt", "too large", ...).
const char* ToString(ImageError error);

class Image {
 public:
  Image() = default;
  // A width x height picture filled with `fill` (negative sizes give an empty image).
  Image(int width, int height, Color32 fill = {});

  int width() const { return width_; }
  int height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  // The pixels, row by row from the top, 4 bytes (R, G, B, A) each.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  std::vector<uint8_t>& pixels() { return pixels_; }
  // The pixel at (x, y) from the top-left; a clear pixel outside the picture.
  Color32 GetPixel(int x, int y) const;
  // Sets one pixel; outside the picture nothing happens.
  void SetPixel(int x, int y, Color32 c);
  void Fill(Color32 c);
  bool operator==(const Image&) const = default;

  // The format named by the first bytes (PNG or JPEG signature).
  static ImageFormat DetectFormat(std::string_view bytes);
  // Decodes PNG or JPEG bytes into `out` (RGBA8). On an error `out` is left unchanged.
  static ImageError Decode(std::string_view bytes, Image& out);
  // Reads the picture's size from its PNG or JPEG header only, without decoding; on an error
  // `width` and `height` are left unchanged.
  static ImageError ReadSize(std::string_view bytes, int& width, int& height);
  // Encodes into `out`; JPEG drops the alpha channel and takes a quality of 1..100.
  static ImageError Encode(const Image& image, ImageFormat format, std::string& out, int jpegQuality = 75);
  // The PNG / JPEG bytes of the picture; "" when it cannot be encoded (empty picture).
  std::string EncodeToPNG() const;
  std::string EncodeToJPG(int quality = 75) const;
  // The PNG bytes of `count` pictures, in order, for a caller that waits for them all (the
  // pictures made at start): several threads at once each call `draw(i)` for a picture i and
  // encode it, so `draw` must be safe to call from any thread; each i is drawn once.
  static std::vector<std::string> EncodeAllToPNG(size_t count, const std::function<Image(size_t)>& draw);

  // Reads and decodes a picture file.
  static ImageError LoadFile(const std::string& path, Image& out);
  // Encodes and writes the picture (format from the extension: .jpg/.jpeg, else PNG).
  ImageError SaveFile(const std::string& path) const;

  // Largest picture Decode accepts, in pixels (default 64 M); larger ones give TooLarge before
  // any pixel memory is taken. Any thread.
  static void SetMaxDecodePixels(int64_t pixels);
  static int64_t MaxDecodePixels();

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace quorin::engine
