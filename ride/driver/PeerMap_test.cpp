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
          case 3:  // this one is replaced, without the map counting it
            if (auto it = peers.find(id); it != peers.end()) it->second = Bike(made++);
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

}  // namespace
}  // namespace quorin
