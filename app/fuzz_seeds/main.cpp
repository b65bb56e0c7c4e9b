// fuzz_seeds: writes seed inputs for the fuzz targets, each made by the app's own writers, into
// OUT/<target>/: pictures (PNG and JPEG), map tiles (picture and height tiles), route assets of
// the fixture world, real-world route files, a ride record stream and ride manifests. The fuzz
// script passes each folder to its target beside the target's own corpus.
//
//   fuzz_seeds build-fuzz/seeds
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/maptiles/TileDecoder.h"
#include "records/QuorinSTEncoder.h"
#include "records/RecordFile.h"
#include "records/RideManifest.h"
#include "ride/proto/Lines.pb.h"
#include "ride/routes/FixtureWorld.h"
#include "ride/routes/RouteBuilder.h"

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

bool Pictures(const fs::path& out) {
  bool ok = true;
  const fs::path dir = out / "image_decode_fuzz";
  ok &= Write(dir, "gradient16.png", Picture(16, 16).EncodeToPNG());
  ok &= Write(dir, "gradient16.jpg", Picture(16, 16).EncodeToJPG(75));
  ok &= Write(dir, "dot1.png", Picture(1, 1).EncodeToPNG());
  ok &= Write(dir, "strip64x8-q20.jpg", Picture(64, 8).EncodeToJPG(20));
  ok &= Write(dir, "strip3x40.png", Picture(3, 40).EncodeToPNG());

  const fs::path tiles = out / "tile_decode_fuzz";
  ok &= Write(tiles, "tile32.png", Picture(32, 32).EncodeToPNG());
  ok &= Write(tiles, "tile32.jpg", Picture(32, 32).EncodeToJPG(60));
  engine::Image heights(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      heights.SetPixel(x, y, engine::maptiles::EncodeHeight(120.0 + 8.5 * x - 3.25 * y));
  ok &= Write(tiles, "heights16.png", heights.EncodeToPNG());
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
  return ok ? 0 : 1;
}
