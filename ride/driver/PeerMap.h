// The other riders' bikes by id, as an ordered map that counts its changes: walks that only
// need doing when a bike came, went or was replaced compare `version()` with the one they last
// saw instead of looking at every bike every frame. Every call that may change the map counts
// (a non-const `operator[]` too, even when it only reads).
//
//   PeerMap peers;
//   peers[7] = bike;                      // version() moved on
//   if (peers.version() != seen) { ...; seen = peers.version(); }
//   PeerMap::Cursor now(peers);           // the bikes of ids asked in increasing order
//   MBike* b = nullptr;
//   if (now.Find(7, b)) ...;              // what find(7) gives, found without a search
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

  // Finds the bikes of ids asked in increasing order (an id may be asked again), as find()
  // would at the time of each call, through a walk along the map that keeps its place while
  // the map's version stays: a whole list of ids in the map's order costs one pass, and a
  // change of the map one search. Asked for a smaller id than the last one, it searches.
  class Cursor {
   public:
    explicit Cursor(const PeerMap& map) : map_(map) {}
    // Whether the map holds `id` now; if it does, `bike` becomes its bike.
    bool Find(uint32_t id, MBike*& bike) {
      if (!placed_ || version_ != map_.version() || id < asked_) {
        at_ = map_.lower_bound(id);
        version_ = map_.version();
        placed_ = true;
      } else {
        while (at_ != map_.end() && at_->first < id) ++at_;
      }
      asked_ = id;
      if (at_ == map_.end() || at_->first != id) return false;
      bike = at_->second;
      return true;
    }

   private:
    const PeerMap& map_;
    Base::const_iterator at_;
    uint64_t version_ = 0;
    uint32_t asked_ = 0;
    bool placed_ = false;
  };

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
