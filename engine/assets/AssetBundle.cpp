/*
 * Packs named assets into one bundle file and unpacks them again. Write checks the addresses and
 * adds up the table size first, because the table holds absolute offsets to data that follows it.
 * Read walks the same fields with a bounds-checked reader and fills a local bundle that replaces
 * the caller's only after the last entry passes. The two sides share field order and widths, so a
 * change to one needs the same change in the other.
 */
#include "engine/assets/AssetBundle.h"

#include <cstring>
#include <set>

namespace quorin::engine {
namespace {

constexpr char kMagic[4] = {'Q', 'A', 'B', '1'};

void PutU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU64(std::string& s, uint64_t v) {
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Cursor over borrowed bytes. pos_ never passes the end, so the subtraction in the length checks
// cannot wrap, and a failed read leaves the position where it was.
class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  bool U32(uint32_t& v) {
    if (b_.size() - pos_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(b_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return true;
  }
  bool U64(uint64_t& v) {
    if (b_.size() - pos_ < 8) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(b_[pos_ + i])) << (8 * i);
    pos_ += 8;
    return true;
  }
  bool Bytes(size_t n, std::string_view& out) {
    if (b_.size() - pos_ < n) return false;
    out = b_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  size_t pos() const { return pos_; }

 private:
  std::string_view b_;
  size_t pos_ = 0;
};

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

std::string AssetBundle::Write(const std::vector<std::pair<std::string, std::string>>& assets, std::string* error) {
  std::set<std::string> seen;
  uint64_t tableSize = 8;
  for (auto& [address, data] : assets) {
    if (address.empty() || address.size() > kMaxAddressLength) {
      Fail(error, "bad asset address '" + address + "'");
      return "";
    }
    if (!seen.insert(address).second) {
      Fail(error, "repeated asset address '" + address + "'");
      return "";
    }
    // Length field, address, then offset and size. A lone asset "a" gives 8 + 4 + 1 + 16 = 29, so
    // its data starts at byte 29.
    tableSize += 4 + address.size() + 16;
  }
  if (assets.size() > kMaxEntries) {
    Fail(error, "too many assets");
    return "";
  }
  std::string out(kMagic, 4);
  PutU32(out, static_cast<uint32_t>(assets.size()));
  uint64_t offset = tableSize;
  for (auto& [address, data] : assets) {
    PutU32(out, static_cast<uint32_t>(address.size()));
    out += address;
    PutU64(out, offset);
    PutU64(out, data.size());
    offset += data.size();
  }
  for (auto& [address, data] : assets) out += data;
  return out;
}

bool AssetBundle::Read(std::string_view bytes, AssetBundle& out, std::string* error) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 4) != 0) return Fail(error, "not a bundle");
  Reader r(bytes.substr(4));
  uint32_t count = 0;
  // Cannot fail: the size check above leaves at least four bytes after the magic.
  r.U32(count);
  if (count > kMaxEntries) return Fail(error, "too many entries");
  // Each table entry takes at least 21 bytes, so a count the file cannot hold is caught here.
  if (static_cast<uint64_t>(count) * 21 > bytes.size()) return Fail(error, "table larger than the file");
  AssetBundle bundle;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t len = 0;
    std::string_view address;
    uint64_t offset = 0, size = 0;
    if (!r.U32(len) || len == 0 || len > kMaxAddressLength || !r.Bytes(len, address) || !r.U64(offset) ||
        !r.U64(size))
      return Fail(error, "truncated or bad entry " + std::to_string(i));
    // Compared by subtraction because offset + size could wrap around. In a 100-byte file, offset
    // 90 allows a size up to 10, and offset 100 only an empty asset.
    if (offset > bytes.size() || size > bytes.size() - offset)
      return Fail(error, "entry '" + std::string(address) + "' lies outside the file");
    auto [it, inserted] = bundle.assets_.emplace(std::string(address), std::string(bytes.substr(offset, size)));
    if (!inserted) return Fail(error, "repeated address '" + it->first + "'");
  }
  out = std::move(bundle);
  return true;
}

const std::string* AssetBundle::Find(const std::string& address) const {
  auto it = assets_.find(address);
  return it == assets_.end() ? nullptr : &it->second;
}

// In map order, sorted by address, which may differ from the order given to Write.
std::vector<std::string> AssetBundle::Addresses() const {
  std::vector<std::string> out;
  for (auto& [a, d] : assets_) out.push_back(a);
  return out;
}

}  // namespace quorin::engine
