/*
 * Serialises ride results to JSON text. One text is returned to the caller, the other is stored
 * under fixed keys and also sent to data collection when that hook is set. Both use ordered_json,
 * so the order of the assignments is the order of the members in the text.
 */
#include "records/upload/RideResultText.h"

#include "engine/storage/KeyValueStore.h"
#include "shell/GameController.h"

namespace quorin {

std::string RideResultText::GenerateRidingResult(const FreeRideInputs& in) {
  nlohmann::ordered_json j;
  j["totalDistance"] = static_cast<double>(in.totalDistance);
  // Only FreeRide carries the route id; a MusicFreeRide text has no "lid" member at all.
  if (in.mode == MatchType::FreeRide) j["lid"] = in.lid;
  j["time"] = in.recordRidingTime;
  int limit = 0;
  // Locks win over the speed device: 3 locks give 3, no locks with a speed device give 1, neither
  // gives 0. Other modes stay at 0.
  if (in.mode == MatchType::FreeRide) limit = in.powerLocks > 0 ? in.powerLocks : (in.connectedSpeedDev ? 1 : 0);
  j["limit"] = limit;
  j["connectedSpeedDev"] = in.connectedSpeedDev;
  j["fitUrl"] = in.fitUrl;
  if (in.recordValidate) j["bleInfo"] = in.bleInfo;
  j["NP"] = static_cast<double>(in.NP);
  j["startRidingTime"] = in.startRidingTime;
  return j.dump();
}

std::string RideResultText::MatchResultData::ToJson() const {
  nlohmann::ordered_json j;
  j["distance"] = static_cast<double>(distance);
  j["climb"] = static_cast<double>(climb);
  j["cal"] = static_cast<double>(cal);
  j["avgPower"] = static_cast<double>(avgPower);
  j["tss"] = static_cast<double>(tss);
  j["np"] = static_cast<double>(np);
  j["chartIndex"] = chartIndex;
  return j.dump();
}

void RideResultText::SaveMatchDataToLocal(const MatchResultData& data, int64_t eventId) {
  auto& store = engine::KeyValueStore::Get();
  std::string text = data.ToJson();
  store.SetString("matchResultData", text);
  store.SetInt("curMatchResultIndex", static_cast<int>(eventId));
  // The same record goes to the data collection.
  if (GameController::sendDataCollection) GameController::sendDataCollection("SaveMatchDataToLocal", "onClick", text);
}

}  // namespace quorin
