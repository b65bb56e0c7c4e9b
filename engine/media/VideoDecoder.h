// The video decoder: reads the picture of an MP4 (or any container FFmpeg's libavformat opens,
// from a file path or an http address) frame by frame with libavcodec and scales each frame to
// RGBA with libswscale. Frames are asked for by play time; reading forward decodes on, reading
// backward or far ahead seeks to the key frame before and decodes up to the asked time.
//
//   auto dec = engine::VideoDecoder::Open("http://127.0.0.1:8080/v/coach.mp4", &error);
//   if (!dec) return;                       // not a readable video: `error` says why
//   engine::Image frame(720, 405);
//   dec->FrameAt(12.5, frame);              // the picture shown at 12.5 s, fitted to 720 x 405
//
// One thread at a time per decoder (the video player uses it on the main thread).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/image/Image.h"
#include "engine/media/VideoLibrary.h"

namespace quorin::engine {

class VideoDecoder {
 public:
  // Opens and probes `address`; nullptr with `error` when it has no decodable video stream.
  // Network reads give up after `timeoutSeconds` without data.
  static std::unique_ptr<VideoDecoder> Open(const std::string& address, std::string* error = nullptr,
                                            double timeoutSeconds = 5);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // What the stream holds: length, frame rate, size and audio tracks.
  const VideoMedia& media() const { return media_; }

  // Writes the frame shown at `seconds` into `out`, scaled to out's size (the stream's size when
  // `out` is empty). False when no frame could be decoded (`error()` says why); `out` then keeps
  // its picture.
  bool FrameAt(double seconds, Image& out);
  const std::string& error() const { return error_; }
  // Frames decoded so far (including those skipped on the way to an asked time).
  int64_t decodedFrames() const { return decoded_; }

  // Whether `address` is one the decoder should try (an http(s) address or an existing file).
  static bool Decodable(const std::string& address);

 private:
  VideoDecoder() = default;
  struct Impl;
  bool DecodeNext();
  bool Seek(double seconds);
  bool Convert(Image& out);

  std::unique_ptr<Impl> impl_;
  VideoMedia media_;
  std::string error_;
  double curTime_ = -1;   // presentation time of the decoded frame held, s
  double nextTime_ = -1;  // presentation time of the frame after it, when known
  bool eof_ = false;
  int64_t decoded_ = 0;
};

}  // namespace quorin::engine
