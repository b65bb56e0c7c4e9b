// The MP4 recorder: H.264 video and AAC audio written with FFmpeg's libraries. The main thread
// commits copies of RGBA frames and of float PCM; a worker of the recorder converts them
// (libswscale, libswresample), encodes and writes them, so the main thread never waits on the
// encoder. Frames are numbered: frame n shows at n / frameRate seconds, whatever the loop's
// pace, so a video holds exactly the frames committed.
//
//   engine::Mp4Recorder::Options o{1280, 720, 28, 44100, 2, 10'000'000, 2};
//   auto rec = engine::Mp4Recorder::Create(o, engine::Paths::PersistentDataPath(), &error);
//   rec->CommitFrame(renderer.FrameImage());
//   rec->FinishWriting([](const std::string& path) { ... });   // "" when the file failed
//
// Commit and finish on the main thread; the finish callback runs on the main thread (posted).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/image/Image.h"
#include "engine/media/VideoLibrary.h"

namespace quorin::engine {

class Mp4Recorder {
 public:
  struct Options {
    int width = 1280;
    int height = 720;
    float frameRate = 30;
    int sampleRate = 44100;  // 0: no audio track
    int channelCount = 2;    // 0: no audio track
    int videoBitRate = 8'000'000;
    int keyframeInterval = 2;  // seconds
    int audioBitRate = 64'000;
  };

  // Opens a new file "recording_<n>.mp4" in `folder` (the first n not in use) and starts the
  // worker; nullptr with `error` when the options or the file are unusable.
  static std::unique_ptr<Mp4Recorder> Create(const Options& options, const std::string& folder,
                                             std::string* error = nullptr);
  ~Mp4Recorder();
  Mp4Recorder(const Mp4Recorder&) = delete;
  Mp4Recorder& operator=(const Mp4Recorder&) = delete;

  const Options& options() const { return options_; }
  // The file being written.
  const std::string& path() const { return path_; }

  // Queues one frame (scaled by the worker when its size differs); ignored after FinishWriting.
  void CommitFrame(Image frame);
  // Queues interleaved float samples (channelCount per sample frame, -1..1).
  void CommitSamples(std::vector<float> interleaved);
  // Frames and sample frames committed so far.
  int64_t frameCount() const { return frames_; }
  int64_t sampleCount() const { return samples_; }
  // Video time of the next frame to commit, in seconds.
  double NextFrameTime() const { return frames_ / static_cast<double>(options_.frameRate); }

  // Flushes the encoders and closes the file on the worker; `done` then runs on the main thread
  // with the path, or with "" when encoding or writing failed (the broken file is removed and
  // the reason logged). Only the first call counts.
  void FinishWriting(std::function<void(const std::string& path)> done);
  // Finishes as FinishWriting does but blocks until the file is closed and returns its path
  // ("" when it failed); nothing is posted. For generated files (test media, stand-ins).
  std::string FinishWritingAndWait();
  // Blocks until the worker has encoded everything committed so far (benchmarks).
  void Drain();
  // True once an encode or write step failed (the video will not be handed over).
  bool failed() const;

  // What a written video file holds (length, frame rate, size, audio tracks), read with
  // libavformat; nothing when the file cannot be read as a video. Any thread.
  static std::optional<VideoMedia> ReadMedia(const std::string& path);

  // Test hook: the worker fails its next write as a full disk would.
  void FailNextWriteForTest();

 private:
  struct Job {
    enum class Kind { Frame, Samples, Finish } kind = Kind::Frame;
    Image frame;
    std::vector<float> samples;
    std::function<void(const std::string&)> done;
  };
  struct Encoder;
  Mp4Recorder() = default;
  void Work();
  void Push(Job job);

  Options options_;
  std::string path_;
  std::unique_ptr<Encoder> enc_;
  int64_t frames_ = 0, samples_ = 0;
  bool finishing_ = false;
  bool busy_ = false;  // the worker holds a job (under mu_)
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  std::thread worker_;
  std::string finishedPath_;  // set by the worker when it finished
};

}  // namespace quorin::engine
