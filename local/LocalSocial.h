// The local API server's social routes: other riders' pages with their medals, the rider's
// follows and fans (a follow or unfollow changes both the lists and the followed rider's fans
// count), likes (a second like of the same rider within 300 s is refused with 423), the rank
// broadcasts of the home ticker, ride evaluations (pattern, stored result, submit), the ride
// survey's switch and its answers, the ability questions and their score, and the
// customer-service and community QR pictures (drawn with libqrencode). What a rider does and
// sends (follows, likes, evaluations, survey and ability answers) is that account's, kept per
// account in the store.
//
//   LocalSocialFixture::surveyDown = true;   // survey answers fail until set back
//   RouteLocalSocial(http, riderOf, localRider);
//
// The server answers on its own thread; the fixture's state is guarded by its mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"

namespace quorin::app {

struct LocalSocialFixture {
  // The riders of the free-ride ranks (3001..) have pages; these are the fixture's others.
  static constexpr int kFollowedRider = 3003, kFanRider = 3002, kOrganiser = 8001;
  static constexpr int kBaseFans = 10;  // every rider's fans before the local rider follows
  static constexpr int kLikeLockSeconds = 300;
  static inline const std::string kRiderName = "Rider ";
  // The server's clock for the like limit (seconds); the tests step it with their virtual time.
  static inline std::atomic<double> clockSeconds{0};
  // Survey answers are refused (code 500) while set.
  static inline std::atomic<bool> surveyDown{false};
  // The survey switch (off by default, as the server ships it) and the broadcasts' count.
  static inline std::atomic<bool> surveyOn{false};
  static inline std::atomic<int> broadcastCount{3};
  // The evaluation pattern's reply for every ride.
  static nlohmann::json EvaluationPattern();
  // The ability value the score route answers.
  static constexpr int kAbility = 186;
  // The addresses of the QR pictures (base + path) as the boot configuration lists them.
  static nlohmann::json QrConfig(const std::string& base);

  // What the server took: follows, likes, evaluation submits, survey answers, ability answers.
  static std::vector<int> Follows();
  // The rider's own counts as the rider's record gives them (texts): the riders followed, the
  // fans (those of the fans list) and the likes received.
  static nlohmann::json OwnCounts(uint32_t uid);
  static std::vector<nlohmann::json> Submits();
  static std::vector<nlohmann::json> Surveys();
  static std::vector<nlohmann::json> AbilityAnswers();
  static void Reset();
};

// The QR picture of `text` as PNG bytes (scale pixels a module, a quiet zone of 4 modules).
std::string QrPng(const std::string& text, int scale = 4);

void RouteLocalSocial(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf,
                      std::function<uint32_t()> localRider);

}  // namespace quorin::app
