// A speech-to-text wrapper of its own over the voice service, in streaming mode from the start,
// with the upload-and-recognise path for a recorded file. The chat uses VoiceManager; this one
// stands beside it for pages that want recognition only.
//
//   VoiceToTextManager stt;
//   stt.InitVoice();
//   stt.StartRecording();  ...  stt.StopRecording();  stt.UploadRecordFile();
//   stt.Poll();            // results arrive here; stt.GetTextResult()
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/voice/VoiceEngine.h"

namespace quorin {

class VoiceToTextManager {
 public:
  std::unique_ptr<engine::VoiceEngine> sVoiceEngine;
  int timeout = 50000;
  float voiceLevel = 100;
  bool micOpen = false;
  bool initModeSuc = false;
  int speakerVolume = 0;
  int initSuc = -1;
  int applySuc = -1;
  std::string filePath;
  std::string textResult;
  std::string id;

  void InitVoice();
  void StartRecording();
  void StopRecording();
  void UploadRecordFile();
  void SpeechToText();
  void Poll();
  void MicOperation(bool open);
  void SpeakerOperation(bool open);
  void SetSpeakerLevel(int value);
  const std::string& GetTextResult() const { return textResult; }
};

}  // namespace quorin
