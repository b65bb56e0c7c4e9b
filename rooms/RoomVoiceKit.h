// The room voice switches the room pages and the rowing race share: the voice node to join, the
// microphone and speaker buttons (opening the microphone opens the speaker too, closing the
// speaker closes the microphone too), their icons, and the rider's choice kept on the room's
// manager for the next page.
//
//   std::string node = roomvoice::Node(*voice, room->detailInfo.gvoice_node);
//   if (roomvoice::ToggleMic(*voice)) Telemetry::SendButtonClickEvent(page, "closeMic", "");
//   roomvoice::Keep(*voice, *room);
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "net/session/NetworkController.h"
#include "services/voice/VoiceManager.h"

namespace quorin::roomvoice {

// The voice service's node, else the session's, else `detailNode` (the room ride's).
inline std::string Node(const VoiceManager& voice, const std::string& detailNode) {
  std::string node = voice.gvoice_node;
  if (node.empty() && NetworkController::manager) node = NetworkController::manager->voiceNode;
  if (node.empty()) node = detailNode;
  return node;
}

// The microphone button; true when it closed the microphone.
inline bool ToggleMic(VoiceManager& voice) {
  if (voice.MicOpen()) {
    voice.MicOperation(false);
    return true;
  }
  voice.MicOperation(true);
  voice.SpeakerOperation(true);
  return false;
}

// The speaker button; true when it closed the speaker (and the microphone).
inline bool ToggleSpeaker(VoiceManager& voice) {
  if (voice.SpeakerOpen()) {
    voice.MicOperation(false);
    voice.SpeakerOperation(false);
    return true;
  }
  voice.SpeakerOperation(true);
  return false;
}

// The open and closed icons of both buttons (`voice` null: all closed).
inline void ShowIcons(const VoiceManager* voice, engine::GameObject* micOpen, engine::GameObject* micClose,
                      engine::GameObject* speakerOpen, engine::GameObject* speakerClose) {
  const bool mic = voice && voice->MicOpen();
  const bool speaker = voice && voice->SpeakerOpen();
  micOpen->SetActive(mic);
  micClose->SetActive(!mic);
  speakerOpen->SetActive(speaker);
  speakerClose->SetActive(!speaker);
}

// Keeps the rider's choice on the room's manager.
template <class Rooms>
void Keep(const VoiceManager& voice, Rooms& rooms) {
  rooms.micOpen = voice.MicOpen();
  rooms.speakerOpen = voice.SpeakerOpen();
}

}  // namespace quorin::roomvoice
