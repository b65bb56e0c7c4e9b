// fuzz_seeds: writes seed inputs for the fuzz targets, each made by the app's own writers, into
// OUT/<target>/: pictures (PNG and JPEG), map tiles (picture and height tiles), route assets of
// the fixture world, real-world route files, a ride record stream and ride manifests, sounds
// (WAV), FIT activities, asset bundles and their catalogue, and real-time frames. The fuzz
// script passes each folder to its target beside the target's own corpus.
//
//   fuzz_seeds build-fuzz/seeds
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <jpeglib.h>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetBuilder.h"
#include "engine/image/Image.h"
#include "engine/maptiles/TileDecoder.h"
#include "engine/media/WavWriter.h"
#include "engine/render/gl/RiderModels.h"
#include "engine/voice/OpusVoice.h"
#include "engine/voice/VoiceFrame.h"
#include "net/realtime/FrameCodec.h"
#include "records/QuorinSTEncoder.h"
#include "records/RecordFile.h"
#include "records/RideManifest.h"
#include "ride/proto/Lines.pb.h"
#include "ride/routes/FixtureWorld.h"
#include "ride/routes/RouteBuilder.h"
#include "local/servers/FitEncoder.h"

namespace fs = std::filesystem;
using namespace quorin;

namespace {

bool Write(const fs::path& dir, const std::string& name, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (dir / name).c_str());
  return static_cast<bool>(out);
}

// A picture with every channel varying, and a half-transparent corner.
engine::Image Picture(int w, int h) {
  engine::Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.SetPixel(x, y, {static_cast<uint8_t>(x * 255 / std::max(1, w - 1)),
                          static_cast<uint8_t>(y * 255 / std::max(1, h - 1)),
                          static_cast<uint8_t>((x * 7 + y * 13) & 255),
                          static_cast<uint8_t>(x < w / 4 && y < h / 4 ? 128 : 255)});
  return img;
}

void PutBe32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

uint32_t Crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// The PNG with its header claiming another size (the header's check sum made to match), as a
// picture from outside may: the decoder's wrapper reads it first and refuses what is too large.
std::string PngClaiming(const std::string& png, uint32_t w, uint32_t h) {
  std::string b = png;
  // Signature (8), length (4), "IHDR" (4), then width and height; the check sum follows the 13
  // bytes of the header's body.
  PutBe32(b, 16, w);
  PutBe32(b, 20, h);
  PutBe32(b, 29, Crc32(std::string_view(b).substr(12, 17)));
  return b;
}

// The PNG with its first data chunk claiming more bytes than the file holds.
std::string PngWithLyingChunk(const std::string& png, uint32_t length) {
  std::string b = png;
  const size_t idat = b.find("IDAT");
  if (idat != std::string::npos && idat >= 4) PutBe32(b, idat - 4, length);
  return b;
}

// The JPEG with its frame header claiming another size.
std::string JpegClaiming(const std::string& jpg, uint16_t w, uint16_t h) {
  std::string b = jpg;
  const size_t sof = b.find("\xFF\xC0");
  // Marker (2), length (2), precision (1), then height and width.
  if (sof == std::string::npos || sof + 9 > b.size()) return b;
  b[sof + 5] = static_cast<char>(h >> 8);
  b[sof + 6] = static_cast<char>(h & 255);
  b[sof + 7] = static_cast<char>(w >> 8);
  b[sof + 8] = static_cast<char>(w & 255);
  return b;
}

// The JPEG with its entropy-coded data, from the scan header to the end marker, replaced by
// repeats of `fill`.
std::string JpegGarbled(const std::string& jpg, std::string_view fill) {
  std::string b = jpg;
  const size_t sos = b.find("\xFF\xDA");
  if (sos == std::string::npos || sos + 4 > b.size()) return b;
  const size_t start = sos + 2 + (static_cast<unsigned char>(b[sos + 2]) << 8 | static_cast<unsigned char>(b[sos + 3]));
  for (size_t i = start; i + 2 < b.size(); ++i) b[i] = fill[(i - start) % fill.size()];
  return b;
}

// A w x h JPEG in what our own writer does not write: grey, inks, or progressive scans, so that
// the fuzzer starts inside those paths of the decoder.
std::string LibJpeg(J_COLOR_SPACE space, int components, int w, int h, bool progressive) {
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
  jpeg_set_quality(&c, 80, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(w * components));
  while (c.next_scanline < c.image_height) {
    for (size_t x = 0; x < row.size(); ++x) row[x] = static_cast<unsigned char>(x * 37 + c.next_scanline * 11);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<char*>(buf), size);
  jpeg_destroy_compress(&c);
  std::free(buf);
  return out;
}

struct PictureSeed {
  std::string name;
  std::string bytes;
  std::string expected;  // what the decoder answers: "none" when it decodes
};

// Writes the seeds and checks that each still reaches the answer it is there for, so that a
// change of the writers or the decoder's checks cannot leave a refusal path without a seed.
bool WritePictureSeeds(const fs::path& dir, const std::vector<PictureSeed>& seeds,
                       const std::function<std::string(std::string_view)>& decode) {
  bool ok = true;
  for (const auto& s : seeds) {
    ok &= Write(dir, s.name, s.bytes);
    if (const std::string got = decode(s.bytes); got != s.expected) {
      std::fprintf(stderr, "fuzz_seeds: %s/%s decodes to \"%s\", not \"%s\"\n", dir.filename().c_str(),
                   s.name.c_str(), got.c_str(), s.expected.c_str());
      ok = false;
    }
  }
  return ok;
}

bool Pictures(const fs::path& out) {
  // As the fuzz target sets it.
  engine::Image::SetMaxDecodePixels(4096 * 4096);
  const std::string png16 = Picture(16, 16).EncodeToPNG();
  const std::string jpg16 = Picture(16, 16).EncodeToJPG(75);
  const std::string progressive = LibJpeg(JCS_RGB, 3, 24, 16, true);
  bool ok = WritePictureSeeds(
      out / "image_decode_fuzz",
      {
          {"gradient16.png", png16, "none"},
          {"gradient16.jpg", jpg16, "none"},
          {"dot1.png", Picture(1, 1).EncodeToPNG(), "none"},
          {"strip64x8-q20.jpg", Picture(64, 8).EncodeToJPG(20), "none"},
          {"strip3x40.png", Picture(3, 40).EncodeToPNG(), "none"},
          {"wider-than-8192.png", PngClaiming(png16, 9000, 16), "too large"},
          {"too-many-pixels.png", PngClaiming(png16, 5000, 5000), "too large"},
          {"zero-high.png", PngClaiming(png16, 16, 0), "corrupt"},
          {"chunk-claims-2gib.png", PngWithLyingChunk(png16, 0x7FFFFFF0u), "corrupt"},
          {"header-only.png", png16.substr(0, 33), "corrupt"},
          {"wider-than-8192.jpg", JpegClaiming(jpg16, 9000, 16), "too large"},
          {"zero-wide.jpg", JpegClaiming(jpg16, 0, 16), "corrupt"},
          {"cut-in-scan.jpg", jpg16.substr(0, jpg16.size() - 30), "corrupt"},
          {"scan-of-invalid-codes.jpg", JpegGarbled(jpg16, std::string("\xFF\x00", 2)), "corrupt"},
          {"progressive24x16.jpg", progressive, "none"},
          {"progressive-cut.jpg", progressive.substr(0, progressive.size() * 2 / 3), "corrupt"},
          {"grey8.jpg", LibJpeg(JCS_GRAYSCALE, 1, 8, 8, false), "none"},
          {"inks8.jpg", LibJpeg(JCS_CMYK, 4, 8, 8, false), "none"},
          {"scan-with-stray-marker.jpg", JpegGarbled(jpg16, std::string("\x12\xFF\xC4\x00", 4)), "corrupt"},
      },
      [](std::string_view b) {
        engine::Image img;
        return std::string(engine::ToString(engine::Image::Decode(b, img)));
      });

  const std::string png32 = Picture(32, 32).EncodeToPNG();
  engine::Image heights(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      heights.SetPixel(x, y, engine::maptiles::EncodeHeight(120.0 + 8.5 * x - 3.25 * y));
  ok &= WritePictureSeeds(
      out / "tile_decode_fuzz",
      {
          {"tile32.png", png32, ""},
          {"tile32.jpg", Picture(32, 32).EncodeToJPG(60), ""},
          {"heights16.png", heights.EncodeToPNG(), ""},
          {"wider-than-a-tile.png", PngClaiming(png32, 2048, 32), "tile picture of a bad size"},
          {"chunk-claims-2gib.png", PngWithLyingChunk(png32, 0x7FFFFFF0u), "corrupt"},
      },
      [](std::string_view b) {
        engine::Image img;
        return engine::maptiles::DecodeTileImage(b, img);
      });
  return ok;
}

// The fixture world's road assets as the route builder writes them.
bool Routes(const fs::path& out) {
  const fs::path work = fs::temp_directory_path() / ("quorin-fuzz-seeds-" + std::to_string(::getpid()));
  std::string error;
  if (!RouteBuilder::BuildWorld(fixtures::FixtureWorldSource(), work.string(), &error)) {
    std::fprintf(stderr, "fuzz_seeds: the fixture world does not build: %s\n", error.c_str());
    return false;
  }
  int copied = 0;
  std::error_code ec;
  fs::create_directories(out / "RouteData_fuzz", ec);
  for (const auto& e : fs::recursive_directory_iterator(work / "Assets" / "Resources" / "Maps", ec)) {
    if (!e.is_regular_file() || e.path().extension() != ".bytes") continue;
    fs::copy_file(e.path(), out / "RouteData_fuzz" / e.path().filename(), fs::copy_options::overwrite_existing, ec);
    if (!ec) ++copied;
  }
  fs::remove_all(work, ec);
  if (copied == 0) std::fprintf(stderr, "fuzz_seeds: the fixture world wrote no road assets\n");
  return copied > 0;
}

// Real-world route files: a short climb and a longer rolling route.
bool RouteFiles(const fs::path& out) {
  bool ok = true;
  for (int points : {3, 60}) {
    proto::Lines lines;
    for (int i = 0; i < points; ++i) {
      auto* l = lines.add_each();
      l->set_distance(static_cast<float>(i * 50));
      l->set_slope(static_cast<float>(4 * std::sin(i / 5.0)));
      l->set_elevation(static_cast<float>(100 + 10 * std::sin(i / 5.0)));
      l->set_lat(static_cast<float>(36.0 + i * 0.0004));
      l->set_lng(static_cast<float>(120.0 + i * 0.0003));
    }
    ok &= Write(out / "route_file_fuzz", "route" + std::to_string(points) + ".bin", lines.SerializeAsString());
  }
  return ok;
}

// A ride record stream with every kind of message the recorder writes in a plain ride.
bool Records(const fs::path& out) {
  const fs::path dir = out / "record_stream_fuzz";
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::string error;
  auto file = RecordFile::Open((dir / "ride.st").string(), RecordFile::Mode::Create, &error);
  if (!file) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", error.c_str());
    return false;
  }
  const int64_t t0 = 1767225600000;
  QuorinSTEncoder enc(file.get(), t0);
  enc.WriteHeader(1, t0, 1);
  enc.WriteActStart(t0, 1);
  enc.WriteLapStart(t0);
  for (int s = 0; s < 12; ++s) {
    const int64_t t = t0 + s * 1000;
    enc.WriteQuorinInstantMsg(t, 1, true, 8.3f * s, 0, 0, ElectricEnergyStatus::NUll);
    enc.WriteRecord(200 + s, 8.3f, 90, 140, 8.3f * s, 12.7f + 0.1f * s, 1.5f, t, 3.0f * s, 1.0f * s, nullptr, nullptr);
  }
  enc.WriteLapEnd(1.2f, 0.4f, 12000, 99.6f, 12, 3.1f, 211, 8.3f, 90, 140, 205, 90, 140, t0 + 12000);
  enc.WriteActEnd(1.2f, 99.6f, 12, 3.1f, 211, 8.3f, 90, 140, 205, 8.3f, 90, 140, t0 + 12000, 0);
  enc.WriteEndMarker();
  const bool dumped = enc.DumpToFile();
  file->Close();
  if (!dumped || enc.status() != RecordWriteStatus::Ok) {
    std::fprintf(stderr, "fuzz_seeds: the ride record was not written\n");
    return false;
  }
  return true;
}

bool Manifests(const fs::path& out) {
  bool ok = true;
  const fs::path dir = out / "ride_manifest_fuzz";
  RideManifest plain;
  plain.lastSTFile = "1001/ride.st";
  ok &= Write(dir, "free_ride.json", plain.ToText());
  RideManifest race;
  race.lastSTFile = "1001/race.st";
  race.matchType = MatchType::Match;
  race.eventInfo = {{"eid", 42}, {"type", "match"}, {"start_at", 1767225600}};
  race.modeResult = "MatchResult";
  race.isKeepRoom = true;
  race.roomID = 420;
  ok &= Write(dir, "race.json", race.ToText());
  return ok;
}

// Upload-queue entries as the queue writes them, whole and with a lost tail.
bool QueueEntries(const fs::path& out) {
  const fs::path dir = out / "queue_entry_fuzz";
  const std::string whole = nlohmann::ordered_json{{"mani", R"({"startRidingTime":1767225600000,"fitUrl":"MATCH_1001-ride-log.st"})"},
                                                   {"stFilePath", "/data/1001/records/MATCH_1001-ride-log.st"},
                                                   {"rankString", ""},
                                                   {"matchType", 2},
                                                   {"stAccepted", true},
                                                   {"maniSent", true}}
                                .dump();
  return Write(dir, "whole.json", whole) && Write(dir, "cut.json", whole.substr(0, whole.find(",\"stAccepted\"")));
}

// Voice frames as the voice room relays them: a talk spurt of real Opus packets, out of order.
bool VoiceFrames(const fs::path& out) {
  engine::VoiceEncoder enc;
  std::string lines;
  float pcm[engine::kVoiceFrameSamples];
  for (uint32_t seq : {0u, 2u, 1u, 3u, 5u}) {
    for (int i = 0; i < engine::kVoiceFrameSamples; ++i)
      pcm[i] = static_cast<float>(0.4 * std::sin(6.283185307 * 440.0 * (seq * engine::kVoiceFrameSamples + i) / 48000.0));
    engine::VoiceFrame f;
    f.from = "1001";
    f.sequence = seq;
    f.timestamp = seq * engine::kVoiceFrameSamples;
    f.payload = enc.Encode(pcm);
    lines += engine::FormatVoiceFrame(f) + "\n";
  }
  return enc.Ok() && Write(out / "voice_frame_fuzz", "spurt.txt", lines);
}

// The riders' models as the model builder writes them, binary and text.
bool Models(const fs::path& out) {
  const fs::path dir = out / "RiderModels_fuzz";
  std::error_code ec;
  fs::create_directories(dir, ec);
  bool ok = !ec;
  for (const char* name : {"boat", "bike"})
    for (const char* ext : {".glb", ".gltf"}) {
      std::string why;
      ok &= engine::render::gl::WriteModel(engine::render::gl::BuildModel(name), (dir / (name + std::string(ext))).string(),
                                           &why);
    }
  return ok;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Sounds as the recorder's WAV writer writes them (16-bit stereo at 48 kHz), whole and cut, for
// the clip reader and the microphone's file reader.
bool Sounds(const fs::path& out) {
  const fs::path tmp = out / "tone.wav.tmp";
  engine::WavWriter wav;
  std::string error;
  if (!wav.Open(tmp.string(), &error)) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", error.c_str());
    return false;
  }
  std::vector<float> samples(2 * 480);
  for (size_t i = 0; i < samples.size(); i += 2)
    samples[i] = samples[i + 1] = static_cast<float>(0.5 * std::sin(6.283185307 * 440.0 * (i / 2) / 48000.0));
  const bool wrote = wav.Write(samples.data(), 480);
  wav.Close();
  const std::string bytes = ReadAll(tmp);
  std::error_code ec;
  fs::remove(tmp, ec);
  if (!wrote || bytes.size() < 44) {
    std::fprintf(stderr, "fuzz_seeds: the WAV file was not written\n");
    return false;
  }
  bool ok = true;
  for (const char* target : {"audio_clip_fuzz", "voice_wav_fuzz"}) {
    ok &= Write(out / target, "tone.wav", bytes);
    ok &= Write(out / target, "tone_cut.wav", bytes.substr(0, 44 + 64));
  }
  return ok;
}

// FIT activities as the local server's writer makes them: a climb in both byte orders, with a
// developer field and compressed time stamps.
bool FitFiles(const fs::path& out) {
  const fs::path dir = out / "fit_decode_fuzz";
  const auto climb = quorin::testing::FitEncoder::Climb(300, 5.0, 25);
  bool ok = Write(dir, "climb.fit", quorin::testing::FitEncoder::Encode(climb));
  ok &= Write(dir, "climb_big_endian.fit", quorin::testing::FitEncoder::Encode(climb, {.bigEndian = true}));
  ok &= Write(dir, "climb_packed.fit",
              quorin::testing::FitEncoder::Encode(climb, {.developerField = true, .compressedTimestamps = true}));
  return ok;
}

// A content catalogue of two bundles, one depending on the other, as the asset builder writes it.
bool Bundles(const fs::path& out) {
  const fs::path tmp = out / "bundles.tmp";
  engine::AssetBuilder b("main", "2026-12-26.1");
  b.Bundle("locales", {"default"}).Add("Assets/_AB/Locales/url.json", R"({"FileName":"en.json"})");
  b.Bundle("shared").Add("Assets/_AB/Shared/road.png", Picture(4, 4).EncodeToPNG());
  b.Bundle("map_fixture", {"FIX"}, {"shared"}).Add("Assets/_AB/Maps/FIX/terrain.bin", std::string(64, '\x7f'));
  const auto built = b.Build(tmp.string());
  bool ok = built.ok;
  if (!ok) std::fprintf(stderr, "fuzz_seeds: the bundles were not built: %s\n", built.error.c_str());
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(tmp, ec)) {
    const std::string name = entry.path().filename().string();
    const bool catalogue = entry.path() == fs::path(built.catalogPath);
    ok &= Write(out / (catalogue ? "asset_catalog_fuzz" : "asset_bundle_fuzz"), name, ReadAll(entry.path()));
  }
  fs::remove_all(tmp, ec);
  return ok;
}

// Real-time frames as the link writes them: a single frame of a JSON body, a heartbeat, and a
// combined frame of three entries.
bool Frames(const fs::path& out) {
  const fs::path dir = out / "realtime_frame_fuzz";
  using quorinnet::FrameCodec;
  const std::string body = R"({"uid":1001,"roomId":420})";
  std::vector<uint8_t> frame;
  bool ok = FrameCodec::CreateEnetMessage(257, reinterpret_cast<const uint8_t*>(body.data()), body.size(), frame) ==
            quorinnet::FrameError::None;
  ok &= Write(dir, "single.bin", std::string(frame.begin(), frame.end()));
  const std::vector<uint8_t> beat = FrameCodec::HeartbeatAnswerFrame();
  ok &= Write(dir, "heartbeat.bin", std::string(beat.begin(), beat.end()));
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> entries = {
      {257, std::vector<uint8_t>(body.begin(), body.end())}, {280, {1, 2, 3, 4}}, {4611, {0x7B, 0x7D}}};
  std::vector<uint8_t> combined;
  ok &= FrameCodec::CreateCombinedFrame(entries, combined);
  ok &= Write(dir, "combined.bin", std::string(combined.begin(), combined.end()));
  if (!ok) std::fprintf(stderr, "fuzz_seeds: the real-time frames were not written\n");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT_FOLDER\n");
    return 2;
  }
  const fs::path out = argv[1];
  bool ok = Pictures(out);
  ok &= Routes(out);
  ok &= RouteFiles(out);
  ok &= Records(out);
  ok &= Manifests(out);
  ok &= QueueEntries(out);
  ok &= VoiceFrames(out);
  ok &= Models(out);
  ok &= Sounds(out);
  ok &= FitFiles(out);
  ok &= Bundles(out);
  ok &= Frames(out);
  return ok ? 0 : 1;
}
