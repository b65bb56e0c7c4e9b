// The ride satisfaction survey's store: one small file per ride in <data>/<uid>/csr holding the
// ride's survey record (sport, ride mode, connected devices, answer state, chosen options, the
// rider's text and the uploaded record's key), the server's survey switch and option texts,
// and the records still waiting to be sent.
//
//   CSRCode& c = CSRCode::Get();
//   c.Init();  c.NewCSRFile(detail);            // at the start of a ride
//   auto waiting = c.GetUnUploadFilesInfos();   // shown records and guide rides, to send
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/api/records/ProfileRecords.h"
#include "shell/RideTypes.h"

namespace quorin {

class CSRCode {
 public:
  // What the store needs of its neighbours (unset: the defaults named).
  struct Hooks {
    std::function<uint32_t()> uid;                 // the signed-in rider (default: the root's)
    std::function<bool()> isInGuide;               // the new-user guide runs (default: no)
    std::function<std::string()> localTimeName;    // "yyyy-MM-dd-HH-mm-ss" now (default: the clock)
    // The occupied device slots 0..5: (slot, maker id, UUID) (default: the device bridge's).
    std::function<std::vector<std::tuple<int, int, std::string>>()> devices;
  };
  static inline Hooks hooks;

  static CSRCode& Get();

  std::string filePath = ".csrInfo";
  std::string floderPath;
  api::ResearchDetail curResearchInfo;
  bool createNewCSRFile = false;
  std::vector<api::ResearchDetail> waitUplaodList;
  api::ResearchDetail reconnectDetail;

  // The server's switch and option texts (the survey reply's store).
  bool showCSR() const;
  void SetShowCSR(bool on);
  const std::vector<std::string>& ServerSurvervContent() const;

  void Init();
  void NewCSRFile(api::ResearchDetail detail);
  // Rewrites the current record's file (through a temporary file and a rename).
  bool SaveCSRFile();
  void GetUnSendedCSRFile();
  std::vector<api::ResearchDetail> GetUnUploadFilesInfos();
  void ClearUnFinishFile();
  // Deletes `path` when it is a file of the survey folder; without a path the current one.
  void ClearCSRFile(const std::string& path);
  void ClearCSRFile() { ClearCSRFile(filePath); }

  // 7 in the guide, else by ride mode (see the table in the .cpp).
  static int GetRidingMode(MatchType t, bool inGuide);
  int GetRidingMode(MatchType t) const { return GetRidingMode(t, hooks.isInGuide && hooks.isInGuide()); }
  // The devices of slots 0..5 as a JSON array text; "" with none.
  static std::string GetDeviceString(const std::vector<std::tuple<int, int, std::string>>& devices);
  std::string GetDeviceString() const;
  // The file's text: {"info": "<the record as JSON text>"}.
  static std::string FileText(const api::ResearchDetail& d);
  // The record of a file's text, or none when unreadable.
  static std::optional<api::ResearchDetail> ParseFileText(const std::string& text);
  // A free full name for a ride begun at `timeName` (a suffix when the name is taken).
  std::string GetFileFullName(const std::string& timeName) const;
  // Whether `path` lies directly in the survey folder.
  bool InFolder(const std::string& path) const;
  void Reset();
};

}  // namespace quorin
