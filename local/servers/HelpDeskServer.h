// The customer-service endpoints of the API on a local server: the topic list, new questions
// (kept with their pictures' keys) and the conversation, which answers each sent message with
// the stored message and replies from the service. Messages are served newest first, in
// batches of `batch`, before a given timestamp (0: the newest).
//
//   testing::HelpDeskServer desk(api);          // routes on an API server
//   desk.SetTopics({{1, "No device found"}, {2, "Connection failed"}});
//   desk.AddMessage({"Hello", 1700000000, 7});  // a reply of the service
//
// Any thread; handlers run on the server's threads.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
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
  void AddMessage(Message m);
  // The questions received (their JSON bodies).
  std::vector<nlohmann::json> Questions() const;
  std::vector<Message> Messages() const;

 private:
  LocalHttpServer::Reply Conversation(const LocalHttpServer::Request& r);
  mutable std::mutex mu_;
  int batch_;
  std::map<std::string, std::vector<std::pair<int, std::string>>> topics_;  // by language
  std::vector<nlohmann::json> questions_;
  std::vector<Message> messages_;  // oldest first
  int64_t clock_ = 1700000000;
  LocalStore* store_ = nullptr;  // keeps the rider's questions and messages, when the server has one
  int kept_ = 0;                 // how many the store holds
};

}  // namespace quorin::testing
