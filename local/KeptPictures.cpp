#include "local/KeptPictures.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Log.h"
#include "engine/assets/ContentHash.h"
#include "engine/storage/Paths.h"

namespace quorin::app {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'Q', 'K', 'P', '1'};
constexpr char kPngSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xff);
}

bool GetU32(const std::string& in, size_t& at, uint32_t& v) {
  if (in.size() - at < 4) return false;
  v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  at += 4;
  return true;
}

// The kept file's pictures: the key of what it holds, then exactly `count` PNG files one after
// another, each with its length, nothing after the last; anything else reads as nothing kept.
bool Parse(const std::string& bytes, const std::string& key, size_t count, std::vector<std::string>& out) {
  size_t at = sizeof kMagic;
  uint32_t n = 0;
  if (bytes.size() < at + key.size() || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 ||
      bytes.compare(at, key.size(), key) != 0)
    return false;
  at += key.size();
  if (!GetU32(bytes, at, n) || n != count) return false;
  out.assign(count, {});
  for (size_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    if (!GetU32(bytes, at, length) || bytes.size() - at < length || length < sizeof kPngSignature ||
        std::memcmp(bytes.data() + at, kPngSignature, sizeof kPngSignature) != 0)
      return false;
    out[i] = bytes.substr(at, length);
    at += length;
  }
  return at == bytes.size();
}

}  // namespace

namespace {

// The program file: its place, and its size and time, which name the build.
bool ProgramFile(std::string& place, std::string& build) {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return false;
  const auto size = fs::file_size(program, ec);
  if (ec) return false;
  const auto time = fs::last_write_time(program, ec);
  if (ec) return false;
  place = program.string();
  build = std::to_string(size) + "\n" + std::to_string(time.time_since_epoch().count());
  return true;
}

// What a kept file must hold for this build and these pictures, as a hash's 32 digits.
std::string KeyOf(const std::string& tag, const std::string& place, const std::string& build,
                  const std::vector<std::string>& names) {
  std::string key = tag + "\n" + place + "\n" + build;
  for (const std::string& name : names) key += "\n" + name;
  return engine::ContentHash::Of(engine::HashKind::Md5, key);
}

}  // namespace

std::string KeptPicturesPath(const std::string& tag) {
  const std::string cache = engine::Paths::TemporaryCachePath();
  std::string place, build;
  if (cache.empty() || !ProgramFile(place, build)) return {};
  // One file a tag and program: a build of it takes the place of the build before.
  const std::string hash = engine::ContentHash::Of(engine::HashKind::Md5, place);
  return (fs::path(cache) / "local-services" / (tag + "-" + hash + ".pictures")).string();
}

std::vector<std::string> KeptPictures(const std::string& tag, const std::vector<std::string>& names,
                                      const std::function<engine::Image(size_t)>& draw) {
  const std::string kept = KeptPicturesPath(tag);
  std::string place, build, key;
  if (!kept.empty() && ProgramFile(place, build)) key = KeyOf(tag, place, build, names);
  std::vector<std::string> pictures;
  if (!key.empty()) {
    std::ifstream in(kept, std::ios::binary);
    if (in) {
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in.bad() && Parse(bytes, key, names.size(), pictures)) return pictures;
    }
  }
  pictures = engine::Image::EncodeAllToPNG(names.size(), draw);
  if (key.empty()) return pictures;
  std::string bytes(kMagic, sizeof kMagic);
  bytes += key;
  PutU32(bytes, static_cast<uint32_t>(pictures.size()));
  for (const std::string& png : pictures) {
    if (png.empty()) return pictures;  // a picture that did not encode is drawn again next time
    PutU32(bytes, static_cast<uint32_t>(png.size()));
    bytes += png;
  }
  // Written beside and renamed, so that a start that stops half-way leaves no short file.
  std::error_code ec;
  fs::create_directories(fs::path(kept).parent_path(), ec);
  const std::string part = kept + ".part" + std::to_string(::getpid());
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      fs::remove(part, ec);
      return pictures;
    }
  }
  fs::rename(part, kept, ec);
  if (ec) {
    engine::Log::Warning("[LocalServices] pictures not kept in ", kept, ": ", ec.message());
    fs::remove(part, ec);
  }
  return pictures;
}

}  // namespace quorin::app
