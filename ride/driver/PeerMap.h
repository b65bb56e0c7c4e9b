// The other riders' bikes by id, as an ordered map that counts its changes: walks that only
// need doing when a bike came, went or was replaced compare `version()` with the one they last
// saw instead of looking at every bike every frame. Every call that may change the map counts
// (a non-const `operator[]` too, even when it only reads). Its entries are written through the
// map (`peers[7] = bike`, erase, clear), never through an iterator, so that it knows which bikes
// it holds: a bike gone from every entry is not looked for again. A look-up by id (find, count,
// at) goes through a hashed index of the entries beside the tree, without the tree's search.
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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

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
  // A copy has entries of its own: its index is made for them.
  PeerMap(const PeerMap& m) : Base(m), version_(m.version_) { Recount(); }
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
  using Base::empty;
  using Base::size;
  const_iterator find(uint32_t id) const {
    const Slot* s = index_.Find(id);
    return s ? s->at : Base::end();
  }
  const_iterator lower_bound(uint32_t id) const { return Base::lower_bound(id); }
  const_iterator upper_bound(uint32_t id) const { return Base::upper_bound(id); }
  bool contains(uint32_t id) const { return index_.Find(id) != nullptr; }
  // The bike of `id` (nullptr: no entry, or one without a bike), read from the index alone
  // without the tree's node: asked for every state a crowd's riders send.
  MBike* Get(uint32_t id) const {
    const Slot* s = index_.Find(id);
    return s ? s->bike : nullptr;
  }
  size_type count(uint32_t id) const { return contains(id) ? 1 : 0; }
  MBike* const& at(uint32_t id) const {
    if (const Slot* s = index_.Find(id)) return s->at->second;
    return Base::at(id);  // throws as the map does
  }

  // Whether any entry holds `bike` (a bike's own destruction then need not look for it).
  bool Holds(const MBike* bike) const { return bike && held_.count(bike) != 0; }

  // The entries in the map's order (by id) in one block of ids and bikes, as the map holds them
  // at every moment: a walk along all the bikes reads it rather than the map's scattered nodes
  // (a crowd's some 500 bikes are walked several times a second). Any write may move it. An
  // entry is plain bytes, so that a bike coming or going moves the entries after it at once.
  struct FlatEntry {
    uint32_t first = 0;  // the id
    MBike* second = nullptr;
    FlatEntry() = default;
    FlatEntry(uint32_t id, MBike* bike) : first(id), second(bike) {}
    FlatEntry(const value_type& e) : first(e.first), second(e.second) {}  // NOLINT: an entry of the map
    bool operator==(const FlatEntry&) const = default;
  };
  static_assert(std::is_trivially_copyable_v<FlatEntry>);
  using Flat = std::vector<FlatEntry>;
  const Flat& flat() const { return flat_; }

  // An entry of the map, read as its bike and written through the map.
  class Entry {
   public:
    operator MBike*() const { return slot_; }
    MBike* operator->() const { return slot_; }
    Entry& operator=(MBike* bike) {
      map_.Put(id_, slot_, bike);
      return *this;
    }
    Entry& operator=(const Entry& other) { return *this = static_cast<MBike*>(other); }

   private:
    friend class PeerMap;
    Entry(PeerMap& map, uint32_t id, MBike*& slot) : map_(map), id_(id), slot_(slot) {}
    PeerMap& map_;
    uint32_t id_;
    MBike*& slot_;
  };
  Entry operator[](uint32_t id) {
    ++version_;
    if (const Slot* s = index_.Find(id)) return Entry(*this, id, s->at->second);
    auto at = Base::try_emplace(id, nullptr).first;
    index_.Insert(id, at);
    flat_.insert(FlatAt(id), {id, nullptr});
    return Entry(*this, id, at->second);
  }
  const_iterator erase(const_iterator at) {
    ++version_;
    Drop(at->second);
    index_.Erase(at->first);
    flat_.erase(FlatAt(at->first));
    return Base::erase(at);
  }
  size_type erase(uint32_t id) {
    ++version_;
    const Slot* s = index_.Find(id);
    if (!s) return 0;
    const auto at = s->at;
    Drop(at->second);
    index_.Erase(id);
    flat_.erase(FlatAt(id));
    Base::erase(at);
    return 1;
  }
  template <typename... A>
  std::pair<const_iterator, bool> emplace(A&&... a) {
    ++version_;
    auto r = Base::emplace(std::forward<A>(a)...);
    if (r.second) {
      Hold(r.first->second);
      index_.Insert(r.first->first, r.first);
      flat_.insert(FlatAt(r.first->first), *r.first);
    }
    return r;
  }
  std::pair<const_iterator, bool> insert(const value_type& v) { return emplace(v); }
  void clear() {
    ++version_;
    Base::clear();
    held_.clear();
    index_.Clear();
    flat_.clear();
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
  void Put(uint32_t id, MBike*& slot, MBike* bike) {
    if (slot == bike) return;
    Drop(slot);
    slot = bike;
    Hold(bike);
    FlatAt(id)->second = bike;
    index_.Find(id)->bike = bike;
  }
  void Recount() {
    held_.clear();
    index_.Clear();
    flat_.clear();
    flat_.reserve(Base::size());
    for (auto it = Base::begin(); it != Base::end(); ++it) {
      Hold(it->second);
      index_.Insert(it->first, it);
      flat_.emplace_back(it->first, it->second);
    }
  }
  // The place of `id` in the block (where it goes when it is not there).
  Flat::iterator FlatAt(uint32_t id) {
    return std::lower_bound(flat_.begin(), flat_.end(), id, [](const auto& e, uint32_t v) { return e.first < v; });
  }

  // The entries by id in an open-addressed table (linear probing, at most half full; a removal
  // moves the entries after it back, so that no probe stops short of one it should find).
  struct Slot {
    uint32_t id = 0;
    bool used = false;
    Base::iterator at;
    MBike* bike = nullptr;  // the entry's bike, as `at` holds it
  };
  class Index {
   public:
    Slot* Find(uint32_t id) { return const_cast<Slot*>(static_cast<const Index*>(this)->Find(id)); }
    const Slot* Find(uint32_t id) const {
      if (count_ == 0) return nullptr;
      for (std::size_t i = Home(id);; i = (i + 1) & mask_) {
        const Slot& s = slots_[i];
        if (!s.used) return nullptr;
        if (s.id == id) return &s;
      }
    }
    // `id` is not in the table.
    void Insert(uint32_t id, Base::iterator at) {
      if ((count_ + 1) * 2 > slots_.size()) Grow();
      std::size_t i = Home(id);
      while (slots_[i].used) i = (i + 1) & mask_;
      slots_[i] = Slot{id, true, at, at->second};
      ++count_;
    }
    void Erase(uint32_t id) {
      if (count_ == 0) return;
      std::size_t i = Home(id);
      while (true) {
        if (!slots_[i].used) return;
        if (slots_[i].id == id) break;
        i = (i + 1) & mask_;
      }
      // Each later entry of the run that may sit at the hole (its home is not cyclically
      // between the hole and it) moves into it, and its place becomes the hole.
      for (std::size_t j = (i + 1) & mask_; slots_[j].used; j = (j + 1) & mask_) {
        const std::size_t home = Home(slots_[j].id);
        if (((j - home) & mask_) >= ((j - i) & mask_)) {
          slots_[i] = slots_[j];
          i = j;
        }
      }
      slots_[i] = Slot{};
      --count_;
    }
    void Clear() {
      for (Slot& s : slots_) s = Slot{};
      count_ = 0;
    }

   private:
    std::size_t Home(uint32_t id) const { return static_cast<std::size_t>((id * 0x9E3779B1u) >> shift_) & mask_; }
    void Grow() {
      std::vector<Slot> old;
      old.swap(slots_);
      const std::size_t size = old.empty() ? 16 : old.size() * 2;
      slots_.assign(size, Slot{});
      mask_ = size - 1;
      shift_ = 32;
      for (std::size_t n = size; n > 1; n >>= 1) --shift_;
      count_ = 0;
      for (const Slot& s : old)
        if (s.used) Insert(s.id, s.at);
    }
    std::vector<Slot> slots_;
    std::size_t count_ = 0, mask_ = 0;
    unsigned shift_ = 32;
  };

  uint64_t version_ = 0;
  Flat flat_;
  std::unordered_map<const MBike*, uint32_t> held_;  // how many entries hold each bike
  Index index_;
};

}  // namespace quorin
