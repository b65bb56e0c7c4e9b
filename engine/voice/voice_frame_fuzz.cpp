// Fuzzes what the voice room link reads from outside: FRAME lines (one per input line) and their
// payloads through the jitter buffer and the Opus decoder, as a member's stream plays them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/voice/VoiceFrame.h"
#include "engine/voice/VoiceJitter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorin::engine;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  MemberVoice voice("fuzz");
  float out[480];
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    VoiceFrame f;
    std::string error;
    if (!ParseVoiceFrame(line, &f, &error)) {
      if (error.empty()) __builtin_trap();  // every refusal says why
      continue;
    }
    if (f.payload.empty() || f.payload.size() > VoiceFrame::kMaxPayload) __builtin_trap();
    VoiceFrame again;
    if (!ParseVoiceFrame(FormatVoiceFrame(f), &again, nullptr) || again.payload != f.payload ||
        again.sequence != f.sequence || again.timestamp != f.timestamp || again.from != f.from)
      __builtin_trap();  // what we write we read back
    voice.Push(f);
    voice.Pull(out, 480);
  }
  for (int i = 0; i < 8; ++i) voice.Pull(out, 480);
  return 0;
}
