#include "ride/driver/PeerMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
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

// The map knows which bikes its entries hold through every kind of write: entries set, set
// again, set to nothing and set from another entry, erased by id and by place, emplaced and
// inserted (or not, when the id is there), the map cleared, copied and set from a plain map.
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
    for (const PeerMap* map : {&peers, &copy})
      for (MBike* b : bikes) {
        bool held = false;
        for (const auto& [id, bike] : *map) held = held || bike == b;
        ASSERT_EQ(map->Holds(b), held) << "step " << step;
      }
    ASSERT_FALSE(peers.Holds(nullptr));
  }
}

}  // namespace
}  // namespace quorin
