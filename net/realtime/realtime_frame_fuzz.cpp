// Fuzz target: the single and combined frame readers. Whatever the bytes, the readers return
// or refuse without crashing, and every frame they accept is written back byte for byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"
#include "net/realtime/FrameCodec.h"

using quorin::quorinnet::FrameCodec;
using quorin::quorinnet::FrameError;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quorin::engine::Log::SetEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto packet = std::make_shared<const std::vector<uint8_t>>(data, data + size);
  auto frame = FrameCodec::ReadCombinedFrame(packet);
  if (auto list = FrameCodec::DataToBoardCastProtocol(packet)) {
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> entries;
    for (const auto& p : *list) entries.emplace_back(p.msgno, p.stream->ToBytes());
    // The checked frame's entries, as the main thread reads them, are the list's.
    if (!frame) std::abort();
    size_t i = 0;
    FrameCodec::ForEachEntry(*frame, [&](int32_t msgno, quorin::quorinnet::PayloadStream& s) {
      if (i >= entries.size() || entries[i].first != msgno || entries[i].second != s.ToBytes()) std::abort();
      ++i;
    });
    if (i != entries.size()) std::abort();
    std::vector<uint8_t> again;
    if (!FrameCodec::CreateCombinedFrame(entries, again) || again != *packet) std::abort();
    return 0;
  }
  if (frame) std::abort();
  int answers = 0;
  auto p = FrameCodec::DataToProtocol(packet, [&](const std::vector<uint8_t>& frame) {
    if (frame != FrameCodec::HeartbeatAnswerFrame()) std::abort();
    ++answers;
  });
  if (p) {
    std::vector<uint8_t> again;
    if (FrameCodec::CreateEnetMessage(p->msgno, *p->stream, again) != FrameError::None || again != *packet)
      std::abort();
  }
  return 0;
}
