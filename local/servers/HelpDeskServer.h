// The customer-service endpoints of the API on a local server: the topic list, new questions
// (kept with their pictures' keys) and the conversation, which answers each sent message with
// the stored message and replies from the service. Messages are served newest first, in
// batches of `batch`, before a given timestamp (0: the newest). A sent message is stamped with
// the time it came in, in seconds. Once told whose a token is (SetRiderOf), each account has
// its own questions and conversation, and a request without an account's token is refused.
//
//   testing::HelpDeskServer desk(api);          // routes on an API server
//   desk.SetTopics({{1, "No device found"}, {2, "Connection failed"}});
//   desk.AddMessage({"Hello", 1700000000, 7});  // a reply of the service
//
// Any thread; handlers run on the server's threads.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {

class LocalStore;

class HelpDeskServer {
 public:
  struct Message {
    std::string content;
    int64_t timestamp = 0;
    int32_t replyer = 0;
  };
  explicit HelpDeskServer(LocalHttpServer& api, int batch = 10);
  // The topics in `language` ("en", "zh-cn"); a language without its own list gets the English.
  void SetTopics(std::vector<std::pair<int, std::string>> topics, const std::string& language = "en");
  // From now on every request is of the rider its token names (`riderOf`; 0: refused with 401);
  // what was kept without a rider, and what came before, is `localRider`'s.
  void SetRiderOf(std::function<uint32_t(const std::string& token)> riderOf, uint32_t localRider);
  // A message in the conversation of rider `uid` (0: the local rider's).
  void AddMessage(Message m, uint32_t uid = 0);
  // The questions received from rider `uid` (their JSON bodies; 0: from every rider).
  std::vector<nlohmann::json> Questions(uint32_t uid = 0) const;
  // The conversation of rider `uid` (0: the local rider's), oldest first.
  std::vector<Message> Messages(uint32_t uid = 0) const;

 private:
  LocalHttpServer::Reply Conversation(uint32_t rider, const LocalHttpServer::Request& r);
  // The rider a request is of (0: the local rider before SetRiderOf; none: refused); mu_ not held.
  std::optional<uint32_t> RiderOf(const LocalHttpServer::Request& r) const;
  uint32_t Own(uint32_t uid) const { return uid ? uid : localRider_; }  // mu_ held
  mutable std::mutex mu_;
  int batch_;
  std::map<std::string, std::vector<std::pair<int, std::string>>> topics_;  // by language
  std::vector<std::pair<uint32_t, nlohmann::json>> questions_;  // rider, question
  std::map<uint32_t, std::vector<Message>> messages_;          // by rider, oldest first
  std::function<uint32_t(const std::string&)> riderOf_;
  uint32_t localRider_ = 0;
  int64_t clock_ = 1700000000;
  LocalStore* store_ = nullptr;  // keeps the rider's questions and messages, when the server has one
  int kept_ = 0;                 // how many the store holds
};

}  // namespace quorin::testing
