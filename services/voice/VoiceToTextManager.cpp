/*
 * Runs one voice engine along two recognition routes. InitVoice creates the engine, applies the
 * app settings and hooks the callbacks. After that, streaming results land in textResult as the
 * engine reports them. The file route instead records to filePath, uploads that file and asks for
 * its text from inside the upload callback. Recording waits for applySuc to be 0, so InitVoice has
 * to come first.
 */
#include "services/voice/VoiceToTextManager.h"

#include <filesystem>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/storage/Paths.h"
#include "shell/GameController.h"
#include "services/voice/VoiceManager.h"

namespace quorin {

void VoiceToTextManager::InitVoice() {
  // A repeat call ends here, so one engine is set up once. After a failed GetEngine the pointer is
  // still null and the next call tries again.
  if (sVoiceEngine) return;
  sVoiceEngine = engine::VoiceService::GetEngine();
  if (!sVoiceEngine) {
    engine::Log::Warning("[GVoice] no voice service on this platform");
    return;
  }
  VoiceManager::RegisterSettings();
  std::string openId = GameController::manager ? std::to_string(GameController::manager->userInfo.id) : "0";
  sVoiceEngine->SetAppInfo(engine::AppConfig::GetString(VoiceManager::kAppIdSetting),
                           engine::AppConfig::GetString(VoiceManager::kAppKeySetting), openId);
  initSuc = sVoiceEngine->Init();
  sVoiceEngine->onEvent = [](const std::string& event, const std::string& info) {
    engine::Log::Info("[GVoice] event ", event, ": ", info);
  };
  initModeSuc = sVoiceEngine->SetMode(engine::VoiceEngine::kModeStreamSpeechToText) == 0;
  bool loaded = GameController::manager && GameController::manager->sceneLoaded;
  // The speaker stays at 0 when setup runs before the scene has loaded. This replaces any level
  // set before InitVoice.
  SetSpeakerLevel(loaded ? VoiceManager::DefaultSpeakerLevel() : 0);
  sVoiceEngine->onApplyMessageKey = [](int code, int) {
    engine::Log::Info("[GVoice] message key applied: ", code == 0 ? "true" : "false");
  };
  // The callback holds this manager's address, so the manager must not be moved while the engine
  // can still call it. Each result replaces the one before.
  sVoiceEngine->onStreamSpeechToText = [this](int, int, const std::string& result, const std::string&) {
    textResult = result;
  };
  sVoiceEngine->onSpeechToText = [](int code, const std::string& fileId, const std::string& result) {
    engine::Log::Info("[GVoice] file speech to text ", code, ": ", fileId, ", text length ", result.size());
  };
  // The file id is known only here, so the recognition request is made from this callback and not
  // from UploadRecordFile.
  sVoiceEngine->onUploadFile = [this](int code, const std::string&, const std::string& fileId) {
    engine::Log::Info("[GVoice] uploaded ", code, ": ", fileId);
    id = fileId;
    if (sVoiceEngine) sVoiceEngine->SpeechToText(id, 6000, 0);
  };
  applySuc = sVoiceEngine->ApplyMessageKey(timeout);
}

void VoiceToTextManager::StartRecording() {
  if (!sVoiceEngine || applySuc != 0) return;
  std::filesystem::path folder = engine::Paths::PersistentDataPath();
  std::error_code ec;
  // The error_code overload reports a failure through ec, where the plain one would throw.
  std::filesystem::create_directories(folder, ec);
  filePath = (folder / VoiceManager::kRecordFile).string();
  int r = sVoiceEngine->StartRecording(filePath);
  engine::Log::Info("[GVoice] recording: ", r);
}

void VoiceToTextManager::StopRecording() {
  if (!sVoiceEngine || applySuc != 0) return;
  sVoiceEngine->StopRecording();
}

void VoiceToTextManager::UploadRecordFile() {
  if (sVoiceEngine) sVoiceEngine->UploadRecordedFile(filePath, 6000);
}

void VoiceToTextManager::SpeechToText() {
  if (sVoiceEngine) sVoiceEngine->SpeechToText("", timeout, 0);
}

void VoiceToTextManager::Poll() {
  if (sVoiceEngine) sVoiceEngine->Poll();
}

void VoiceToTextManager::MicOperation(bool open) {
  micOpen = open;
  if (!sVoiceEngine) return;
  if (open)
    sVoiceEngine->OpenMic();
  else
    sVoiceEngine->CloseMic();
}

void VoiceToTextManager::SpeakerOperation(bool open) {
  if (!sVoiceEngine) return;
  if (open)
    sVoiceEngine->OpenSpeaker();
  else
    sVoiceEngine->CloseSpeaker();
}

void VoiceToTextManager::SetSpeakerLevel(int value) {
  speakerVolume = value;
  if (sVoiceEngine) sVoiceEngine->SetSpeakerVolume(value);
}

}  // namespace quorin
