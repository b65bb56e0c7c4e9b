#include "ride/driver/PeerMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <stdexcept>
#include <random>
#include <vector>

namespace quorin {
namespace {

MBike* Bike(uintptr_t n) { return reinterpret_cast<MBike*>(n * 16); }

// A cursor walked along a list of ids, while the map loses, gains and replaces bikes between
// the asks (as a beat's moves may), answers every ask as find() does at that moment; asks out
// of order and asked again are answered the same way.
TEST(PeerMapTest, ACursorAnswersAsFindDoesThroughChangesOfTheMap) {
  std::mt19937 rng(134);
  uintptr_t made = 1;
  for (int round = 0; round < 400; ++round) {
    PeerMap peers;
    const int size = std::uniform_int_distribution<int>(0, 60)(rng);
    for (int i = 0; i < size; ++i) peers[std::uniform_int_distribution<uint32_t>(1, 200)(rng)] = Bike(made++);
    std::vector<uint32_t> list;
    for (const auto& [id, b] : peers) list.push_back(id);
    // Ids not in the map among the asks too, and now and then one out of order.
    for (int i = 0; i < 5; ++i) list.push_back(std::uniform_int_distribution<uint32_t>(0, 220)(rng));
    std::sort(list.begin(), list.end());
    if (round % 3 == 0 && list.size() > 2) std::swap(list[1], list[list.size() / 2]);
    PeerMap::Cursor cursor(peers);
    for (uint32_t id : list) {
      for (int ask = 0; ask < 3; ++ask) {
        switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
          case 0:  // a bike leaves
            if (!peers.empty()) {
              auto it = peers.begin();
              std::advance(it, std::uniform_int_distribution<size_t>(0, peers.size() - 1)(rng));
              peers.erase(it);
            }
            break;
          case 1:  // this very bike leaves
            peers.erase(id);
            break;
          case 2:  // a bike comes or is replaced
            peers[std::uniform_int_distribution<uint32_t>(1, 220)(rng)] = Bike(made++);
            break;
          case 3:  // this one is replaced through an entry taken before an ask: the version
                   // counts the taking, not the write
            if (peers.count(id)) {
              auto entry = peers[id];
              MBike* seen = nullptr;
              cursor.Find(id, seen);
              entry = Bike(made++);
            }
            break;
          case 4:
            if (round % 50 == 0) peers.clear();
            break;
          default:
            break;
        }
        MBike* found = Bike(0);
        const bool there = cursor.Find(id, found);
        auto it = peers.find(id);
        ASSERT_EQ(there, it != peers.end()) << "round " << round << " id " << id;
        if (there) {
          ASSERT_EQ(found, it->second) << "round " << round << " id " << id;
        } else {
          ASSERT_EQ(found, Bike(0)) << "round " << round << " id " << id;
        }
      }
    }
  }
}

// The map knows which bikes its entries hold, and its block of entries holds what a walk of
// the tree finds in the same order, through every kind of write: entries set, set again, set to
// nothing and set from another entry, erased by id and by place, emplaced and inserted (or not,
// when the id is there), the map cleared, copied and set from a plain map.
TEST(PeerMapTest, KnowsWhichBikesItsEntriesHold) {
  std::mt19937 rng(1340);
  std::vector<MBike*> bikes;
  for (uintptr_t i = 1; i <= 12; ++i) bikes.push_back(Bike(i));
  auto anyBike = [&]() -> MBike* {
    const size_t i = std::uniform_int_distribution<size_t>(0, bikes.size())(rng);
    return i == bikes.size() ? nullptr : bikes[i];
  };
  auto anyId = [&] { return std::uniform_int_distribution<uint32_t>(1, 15)(rng); };
  PeerMap peers, copy;
  for (int step = 0; step < 20000; ++step) {
    switch (std::uniform_int_distribution<int>(0, 11)(rng)) {
      case 0:
      case 1:
        peers[anyId()] = anyBike();
        break;
      case 2:
        peers[anyId()] = peers[anyId()];
        break;
      case 3:
        peers.erase(anyId());
        break;
      case 4:
        if (!peers.empty()) {
          auto it = peers.begin();
          std::advance(it, std::uniform_int_distribution<size_t>(0, peers.size() - 1)(rng));
          peers.erase(it);
        }
        break;
      case 5:
        peers.emplace(anyId(), anyBike());
        break;
      case 6:
        peers.insert({anyId(), anyBike()});
        break;
      case 7:
        if (step % 40 == 0) peers.clear();
        break;
      case 8:
        if (step % 30 == 0) copy = peers;
        break;
      case 9:
        if (step % 30 == 0) std::swap(peers, copy);
        break;
      case 10:
        if (step % 50 == 0) {
          std::map<uint32_t, MBike*> plain;
          for (int i = 0; i < 5; ++i) plain[anyId()] = anyBike();
          peers = plain;
        }
        break;
      default: {
        const MBike* b = peers[anyId()];  // a read that makes an empty entry
        (void)b;
        break;
      }
    }
    for (const PeerMap* map : {&peers, &copy}) {
      for (MBike* b : bikes) {
        bool held = false;
        for (const auto& [id, bike] : *map) held = held || bike == b;
        ASSERT_EQ(map->Holds(b), held) << "step " << step;
      }
      ASSERT_EQ(map->flat(), PeerMap::Flat(map->begin(), map->end())) << "step " << step;
    }
    ASSERT_FALSE(peers.Holds(nullptr));
  }
}

// Look-ups by id (the bike read from the index alone too) answer as the tree's own search
// through every kind of write, with ids that crowd the index's slots (multiples of a large power
// of two share their home slot) among others, the map grown to thousands and emptied again,
// copied, swapped and set from a plain map.
TEST(PeerMapTest, LooksUpByIdAsTheTreeDoes) {
  std::mt19937 rng(1341);
  uintptr_t made = 1;
  auto anyId = [&]() -> uint32_t {
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
      case 0: return std::uniform_int_distribution<uint32_t>(0, 40)(rng) << 24;
      case 1: return std::uniform_int_distribution<uint32_t>(0, 5000)(rng);
      case 2: return 0xFFFFFFFFu - std::uniform_int_distribution<uint32_t>(0, 40)(rng);
      default: return std::uniform_int_distribution<uint32_t>()(rng);
    }
  };
  std::vector<uint32_t> asked;
  PeerMap peers, copy;
  std::map<uint32_t, MBike*> model, modelCopy;
  for (int step = 0; step < 60000; ++step) {
    const uint32_t id = !asked.empty() && rng() % 2 ? asked[rng() % asked.size()] : anyId();
    asked.push_back(id);
    if (asked.size() > 3000) asked.erase(asked.begin(), asked.begin() + 1000);
    // Growing for the first part of each 20,000 steps, then mostly erasing.
    const bool growing = step % 20000 < 12000;
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
      case 0:
      case 1:
        if (growing) peers[id] = model[id] = Bike(made++);
        else peers.erase(id), model.erase(id);
        break;
      case 2:
        if (!peers.empty()) {
          auto it = peers.begin();
          std::advance(it, std::uniform_int_distribution<size_t>(0, std::min<size_t>(peers.size() - 1, 30))(rng));
          model.erase(it->first);
          peers.erase(it);
        }
        break;
      case 3:
        peers.erase(id), model.erase(id);
        break;
      case 4: {
        MBike* b = Bike(made++);
        const bool put = peers.emplace(id, b).second;
        ASSERT_EQ(put, model.emplace(id, b).second);
        break;
      }
      case 5: {
        MBike* b = peers[id];  // a read that makes an empty entry
        (void)b;
        model[id];
        break;
      }
      case 6:
        if (step % 997 == 0) peers.clear(), model.clear();
        break;
      case 7:
        if (step % 301 == 0) copy = peers, modelCopy = model;
        else if (step % 499 == 0) std::swap(peers, copy), std::swap(model, modelCopy);
        break;
      case 8:
        if (step % 1201 == 0) {
          std::map<uint32_t, MBike*> plain;
          for (int i = 0; i < 50; ++i) plain[anyId()] = Bike(made++);
          peers = plain, model = plain;
        } else if (step % 701 == 0) {
          PeerMap other(peers);  // a copy made, then written, leaves the first as it was
          other[id] = Bike(0);
          other.erase(anyId());
        }
        break;
      default:
        break;
    }
    ASSERT_EQ(peers.size(), model.size()) << "step " << step;
    auto check = [&](const PeerMap& map, const std::map<uint32_t, MBike*>& want, uint32_t key) {
      auto it = map.find(key);
      auto w = want.find(key);
      ASSERT_EQ(it == map.end(), w == want.end()) << "step " << step << " id " << key;
      ASSERT_EQ(map.count(key), want.count(key)) << "step " << step << " id " << key;
      ASSERT_EQ(map.contains(key), w != want.end()) << "step " << step << " id " << key;
      ASSERT_EQ(map.Get(key), w == want.end() ? nullptr : w->second) << "step " << step << " id " << key;
      if (w == want.end()) {
        ASSERT_THROW(map.at(key), std::out_of_range);
        return;
      }
      ASSERT_EQ(it, map.lower_bound(key)) << "step " << step << " id " << key;  // the tree's own entry
      ASSERT_EQ(it->first, key);
      ASSERT_EQ(it->second, w->second) << "step " << step << " id " << key;
      ASSERT_EQ(&map.at(key), &it->second);
    };
    check(peers, model, id);
    check(peers, model, anyId());
    check(copy, modelCopy, id);
    if (step % 2000 == 0)  // every entry, and the next ids after each
      for (const auto& [key, b] : model) {
        check(peers, model, key);
        check(peers, model, key + 1);
      }
  }
}

}  // namespace
}  // namespace quorin
