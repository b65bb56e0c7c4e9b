// The records of a guide step file: a step (`GuideInfo`) holds its elements, drawn in file order,
// and the real buttons that move the guide on (`GuideAddressInfo`). Each element record derives
// from `GuideBaseInfo` and carries its type word (the constants of `GuideType`).
//
//   auto steps = ParseGuideSteps(text, &error);
//   if (auto* tip = dynamic_cast<const GuideAutoHideTipInfo*>(steps[0].detailInfos[0].get())) ...
//
// Plain data; main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorin {

// The twelve element type words of a step file.
namespace GuideType {
inline constexpr std::string_view confirm1 = "confirm1", confirm2 = "confirm2",
                                  confirm3 = "confirm3", outline = "outline",
                                  withoutOutline = "withoutOutline", tip1 = "tip1",
                                  skipBtn = "skipBtn", continueBtn = "continueBtn", tip2 = "tip2",
                                  tip3 = "tip3", arrow = "arrow", tipImage = "tipImage";
}  // namespace GuideType

// The step files the rides load, by path.
namespace GuideFilePath {
inline constexpr const char* bikeFreeRide = "Guide/Steps/China/bikeFreeRide";
inline constexpr const char* spinFreeRideCadence = "Guide/Steps/China/spinFreeRideCadence";
inline constexpr const char* spinFreeRideNormal = "Guide/Steps/China/spinFreeRideNormal";
inline constexpr const char* bikeTraining = "Guide/Steps/China/bikeTraining";
inline constexpr const char* spinTraining = "Guide/Steps/China/spinTraining";
inline constexpr const char* bikeMatch = "Guide/Steps/China/bikeMatch";
inline constexpr const char* spinTeamWorkout = "Guide/Steps/China/spinTeamWorkout";
inline constexpr const char* bikeFTP = "Guide/Steps/China/bikeFTP";
inline constexpr const char* bikeErg = "Guide/Steps/China/bikeErg";
inline constexpr const char* spinPosture = "Guide/Steps/China/spinPosture";
inline constexpr const char* spinScore = "Guide/Steps/China/spinScore";
}  // namespace GuideFilePath

struct GuideBaseInfo {
  std::string type;
  virtual ~GuideBaseInfo() = default;
};

struct GuideBtnInfo {
  std::string text;
  int toIndex = 0;
};

struct GuideConfirmInfo : GuideBaseInfo {
  std::string title, content;
  GuideBtnInfo leftInfo;
  std::unique_ptr<GuideBtnInfo> rightInfo;  // none: the dialog has no right button
};

struct GuideTipInfo : GuideBaseInfo {
  std::string content, anchor;
  float width = 0, height = 0;
};

struct GuideAutoHideTipInfo : GuideBaseInfo {
  std::string content, anchor;
  float startTime = 0, endTime = 0;
  int toIndex = 0;
};

struct GuideOutlineInfo : GuideBaseInfo {
  std::string anchor;
  float width = 0, height = 0;
};

struct GuideImageInfo : GuideBaseInfo {
  std::string content, anchor;
  GuideBtnInfo leftInfo, rightInfo;
};

struct GuideContinueBtnInfo : GuideBaseInfo {
  int toIndex = 0;
};

struct GuideSkipBtnInfo : GuideBaseInfo {
  std::string showText;
  int toIndex = 0;
};

struct GuideArrowInfo : GuideBaseInfo {
  std::string anchor;
};

struct GuideAddressInfo {
  std::string name;
  int toIndex = 0;
};

struct GuideInfo {
  int id = 0;
  std::vector<std::shared_ptr<GuideBaseInfo>> detailInfos;
  std::vector<GuideAddressInfo> addressInfos;
  bool canHandle = false;
  bool canChoose = false;
};

// Reads a step file (a JSON array, element k is step k) into `out`. Returns "" when the whole
// file was read, else what stopped it; the steps read before the fault stay in `out`.
std::string ParseGuideSteps(std::string_view text, std::vector<GuideInfo>& out);

}  // namespace quorin
