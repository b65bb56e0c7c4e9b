// The length of an audio file as FFmpeg's libraries read it (any format they know: MP3, Ogg
// Vorbis, WAV ...).
//
//   double s = engine::AudioFileLength("/music/a.ogg");   // 0: not an audio file
//
// Any thread.
#pragma once

#include <string>

namespace quorin::engine {

// Seconds of the file's audio stream; 0 when it cannot be opened or holds no audio.
double AudioFileLength(const std::string& path);

}  // namespace quorin::engine
