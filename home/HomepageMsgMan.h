// The home data store of the run (the root's `homepageMsgMan`, manager slot 4): the rider's home
// status, the soon-start list and notice feed, the recommendations of the current machine and
// the training-camp switch. The endpoint family fills the records it reads into the content
// store; this manager is where the pages read them and where a reply is parsed by hand. Each
// parse replaces a whole record; a reply that cannot be read leaves the previous one.
//
//   HomepageMsgMan& man = HomepageMsgMan::Get();
//   if (auto err = man.ParseHomepageMsg(data); !err.empty()) Log(err);
//   for (auto& n : man.homepageNoticeData().notice) Show(n);
//
// Main thread only.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "net/api/ContentApi.h"
#include "shell/ManagerSlots.h"

namespace quorin {

class HomepageMsgMan : public RootManager {
 public:
  static constexpr int kSlot = 4;
  // The root's manager when installed, else the run's own one.
  static HomepageMsgMan& Get();
  // Installs the manager in its root slot (idempotent).
  static void InstallSlot();

  const api::HomepageIndexData& homePageIndexData() const { return ContentApi::contentData.homePageIndexData; }
  const api::HomepageMsgInfo& homepageMsgInfo() const { return ContentApi::contentData.homepageMsgInfo; }
  const api::OrderActivityAndNotice& homepageNoticeData() const { return ContentApi::contentData.homepageNoticeData; }
  bool show_training_camp() const { return ContentApi::contentData.showTrainingCamp; }

  // The `data` of GET /api/v2/match/home: "show_training_camp" read apart (kept when missing or
  // not a bool), then the status record as a whole; "" or the error (status record kept).
  std::string ParseHomepageMsg(const nlohmann::json& data);
  // The notice reply; a notice of type 11 sets the first-course flag (never cleared here).
  std::string ParseHomepageNoticeMsg(const nlohmann::json& data);
  // A recommendation reply.
  std::string ParseHomepageIndexMsg(const nlohmann::json& data);
  // Forgets every record (tests and a new run).
  static void Reset();
};

}  // namespace quorin
