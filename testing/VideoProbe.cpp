/*
 * Runs ffprobe through a shell, collects its JSON output and picks the stream facts and key frame
 * times out of it. Read leaves ok false and sets error on each early return, and a file without a
 * video stream also ends that way, though its audio fields may be filled.
 */
#include "testing/VideoProbe.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace quorin::testing {
namespace {
// Turns a fraction into a number: "30000/1001" gives about 29.97, "25" gives 25, and "0/0" gives 0
// instead of dividing by zero.
double Rate(const std::string& r) {
  auto slash = r.find('/');
  if (slash == std::string::npos) return std::atof(r.c_str());
  double den = std::atof(r.c_str() + slash + 1);
  return den ? std::atof(r.substr(0, slash).c_str()) / den : 0;
}
// ffprobe writes some numbers as JSON strings, such as a duration of "2.000000", and others bare;
// both are read, and a missing key gives 0.
double Num(const nlohmann::json& j, const char* key) {
  if (!j.contains(key)) return 0;
  const auto& v = j[key];
  if (v.is_string()) return std::atof(v.get<std::string>().c_str());
  return v.is_number() ? v.get<double>() : 0;
}
}  // namespace

VideoProbe VideoProbe::Read(const std::string& path) {
  VideoProbe p;
  if (path.find('\'') != std::string::npos) {
    p.error = "path with a quote";
    return p;
  }
  // Without -count_frames the streams carry no nb_read_frames, and videoFrames would stay 0.
  std::string cmd =
      "ffprobe -v error -count_frames -show_streams -show_entries "
      "packet=stream_index,pts_time,flags "
      "-of json '" +
      path + "' 2>/dev/null";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) {
    p.error = "ffprobe did not start";
    return p;
  }
  std::string out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  int rc = pclose(f);
  // Parsing without exceptions turns bad text into a discarded value, which fails the is_object
  // test below.
  auto j = nlohmann::json::parse(out, nullptr, false);
  if (rc != 0 || !j.is_object()) {
    p.error = "ffprobe failed (" + std::to_string(rc) + ")";
    return p;
  }
  int videoIndex = -1;
  for (const auto& s : j.value("streams", nlohmann::json::array())) {
    std::string type = s.value("codec_type", "");
    // The first video stream wins, while a later audio stream overwrites an earlier one.
    if (type == "video" && videoIndex < 0) {
      videoIndex = s.value("index", 0);
      p.videoCodec = s.value("codec_name", "");
      p.width = s.value("width", 0);
      p.height = s.value("height", 0);
      p.frameRate = Rate(s.value("avg_frame_rate", "0/1"));
      p.videoDuration = Num(s, "duration");
      p.videoFrames = static_cast<int>(Num(s, "nb_read_frames"));
    } else if (type == "audio") {
      p.audioCodec = s.value("codec_name", "");
      p.audioDuration = Num(s, "duration");
      p.audioChannels = s.value("channels", 0);
      p.audioSampleRate = static_cast<int>(Num(s, "sample_rate"));
    }
  }
  for (const auto& k : j.value("packets", nlohmann::json::array()))
    if (k.value("stream_index", -1) == videoIndex &&
        k.value("flags", "").find('K') != std::string::npos)
      p.keyFrameTimes.push_back(Num(k, "pts_time"));
  p.ok = videoIndex >= 0;
  if (!p.ok) p.error = "no video stream";
  return p;
}

}  // namespace quorin::testing
