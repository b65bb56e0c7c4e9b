// The other riders' bikes by id, as an ordered map that counts its changes: walks that only
// need doing when a bike came, went or was replaced compare `version()` with the one they last
// saw instead of looking at every bike every frame. Every call that may change the map counts
// (a non-const `operator[]` too, even when it only reads).
//
//   PeerMap peers;
//   peers[7] = bike;                      // version() moved on
//   if (peers.version() != seen) { ...; seen = peers.version(); }
//
// Main thread only, as its owner.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace quorin {

class MBike;

class PeerMap : public std::map<uint32_t, MBike*> {
  using Base = std::map<uint32_t, MBike*>;

 public:
  PeerMap() = default;
  PeerMap(const Base& m) : Base(m) {}
  PeerMap(const PeerMap& m) = default;
  PeerMap& operator=(const PeerMap& m) { return *this = static_cast<const Base&>(m); }
  PeerMap& operator=(const Base& m) {
    ++version_;
    Base::operator=(m);
    return *this;
  }
  uint64_t version() const { return version_; }

  MBike*& operator[](uint32_t id) {
    ++version_;
    return Base::operator[](id);
  }
  template <typename... A>
  auto erase(A&&... a) {
    ++version_;
    return Base::erase(std::forward<A>(a)...);
  }
  template <typename... A>
  auto emplace(A&&... a) {
    ++version_;
    return Base::emplace(std::forward<A>(a)...);
  }
  template <typename... A>
  auto insert(A&&... a) {
    ++version_;
    return Base::insert(std::forward<A>(a)...);
  }
  void clear() {
    ++version_;
    Base::clear();
  }

 private:
  uint64_t version_ = 0;
};

}  // namespace quorin
