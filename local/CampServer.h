// The local API server's training camps: the camp list GET "/api/v2/match/trainingCamps" and the
// detail of one camp GET "/api/v2/match/trainingCamps/<id>" for a signed-in rider. A camp's
// detail is set by the test or the runner; a camp can refuse its detail with a code (422 not
// open, 423 not a student, 424 no plan); an unknown camp answers 423. The opening animation is
// due only in the first detail a rider gets after it was set; told whose a token is
// (SetRiderOf), each account sees it once.
//
//   testing::CampServer camps(http, [&](const std::string& t) { return t == token; });
//   camps.SetCamps(json::array({camp}));
//   camps.SetDetail(12, detail);
//   camps.Refuse(13, 423);
//
// Handlers run on the server's threads; the setters may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {

class CampServer {
 public:
  CampServer(LocalHttpServer& http, std::function<bool(const std::string& token)> tokenValid);
  // From now on each request is of the rider its token names; what was kept for everybody is
  // `localRider`'s.
  void SetRiderOf(std::function<uint32_t(const std::string& token)> riderOf, uint32_t localRider);
  // The list reply's data (an array of camps).
  void SetCamps(nlohmann::json camps);
  // The detail reply's data of camp `id` (its refusal, if any, is lifted).
  void SetDetail(int id, nlohmann::json detail);
  // Camp `id` answers its detail with the envelope code `code`.
  void Refuse(int id, int code);
  // Detail requests of camp `id` so far.
  int DetailRequests(int id) const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace quorin::testing
