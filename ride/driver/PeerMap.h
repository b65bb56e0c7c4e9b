// The other riders' bikes by id, as an ordered map that counts its changes: walks that only
// need doing when a bike came, went or was replaced compare `version()` with the one they last
// saw instead of looking at every bike every frame. Every call that may change the map counts
// (a non-const `operator[]` too, even when it only reads). Its entries are written through the
// map (`peers[7] = bike`, erase, clear), never through an iterator, so that it knows which bikes
// it holds: a bike gone from every entry is not looked for again.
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
#include <unordered_map>
#include <utility>

namespace quorin {

class MBike;

class PeerMap : private std::map<uint32_t, MBike*> {
  using Base = std::map<uint32_t, MBike*>;

 public:
  using key_type = Base::key_type;
  using mapped_type = Base::mapped_type;
  using value_type = Base::value_type;
  using size_type = Base::size_type;
  // The entries are read through the map's iterators and written through the map alone, so
  // that the map knows which bikes it holds.
  using const_iterator = Base::const_iterator;
  using iterator = Base::const_iterator;

  PeerMap() = default;
  PeerMap(const Base& m) : Base(m) { Recount(); }
  PeerMap(const PeerMap& m) = default;
  PeerMap& operator=(const PeerMap& m) { return *this = static_cast<const Base&>(m); }
  PeerMap& operator=(const Base& m) {
    ++version_;
    Base::operator=(m);
    Recount();
    return *this;
  }
  uint64_t version() const { return version_; }

  const_iterator begin() const { return Base::begin(); }
  const_iterator end() const { return Base::end(); }
  const_iterator cbegin() const { return Base::cbegin(); }
  const_iterator cend() const { return Base::cend(); }
  using Base::count;
  using Base::empty;
  using Base::size;
  const_iterator find(uint32_t id) const { return Base::find(id); }
  const_iterator lower_bound(uint32_t id) const { return Base::lower_bound(id); }
  const_iterator upper_bound(uint32_t id) const { return Base::upper_bound(id); }
  bool contains(uint32_t id) const { return Base::find(id) != Base::end(); }
  MBike* const& at(uint32_t id) const { return Base::at(id); }

  // Whether any entry holds `bike` (a bike's own destruction then need not look for it).
  bool Holds(const MBike* bike) const { return bike && held_.count(bike) != 0; }

  // An entry of the map, read as its bike and written through the map.
  class Entry {
   public:
    operator MBike*() const { return slot_; }
    MBike* operator->() const { return slot_; }
    Entry& operator=(MBike* bike) {
      map_.Put(slot_, bike);
      return *this;
    }
    Entry& operator=(const Entry& other) { return *this = static_cast<MBike*>(other); }

   private:
    friend class PeerMap;
    Entry(PeerMap& map, MBike*& slot) : map_(map), slot_(slot) {}
    PeerMap& map_;
    MBike*& slot_;
  };
  Entry operator[](uint32_t id) {
    ++version_;
    return Entry(*this, Base::operator[](id));
  }
  const_iterator erase(const_iterator at) {
    ++version_;
    Drop(at->second);
    return Base::erase(at);
  }
  size_type erase(uint32_t id) {
    ++version_;
    auto at = Base::find(id);
    if (at == Base::end()) return 0;
    Drop(at->second);
    Base::erase(at);
    return 1;
  }
  template <typename... A>
  std::pair<const_iterator, bool> emplace(A&&... a) {
    ++version_;
    auto r = Base::emplace(std::forward<A>(a)...);
    if (r.second) Hold(r.first->second);
    return r;
  }
  std::pair<const_iterator, bool> insert(const value_type& v) { return emplace(v); }
  void clear() {
    ++version_;
    Base::clear();
    held_.clear();
  }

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

 private:
  void Hold(const MBike* bike) {
    if (bike) ++held_[bike];
  }
  void Drop(const MBike* bike) {
    if (!bike) return;
    auto it = held_.find(bike);
    if (it != held_.end() && --it->second == 0) held_.erase(it);
  }
  void Put(MBike*& slot, MBike* bike) {
    if (slot == bike) return;
    Drop(slot);
    slot = bike;
    Hold(bike);
  }
  void Recount() {
    held_.clear();
    for (const auto& [id, bike] : static_cast<const Base&>(*this)) Hold(bike);
  }

  uint64_t version_ = 0;
  std::unordered_map<const MBike*, uint32_t> held_;  // how many entries hold each bike
};

}  // namespace quorin
