/*
 * Packs messages into length-prefixed frames and parses received packets back into messages,
 * handing out payload streams that point into the packet instead of copying it. A packet is read
 * in one of two ways: DataToProtocol takes the single layout, while the combined layout goes
 * either to a message list or through ReadCombinedFrame to a checked frame. Both combined readers
 * apply the same entry test, and they must stay alike, since ForEachEntry walks a checked frame
 * with no bounds test of its own.
 */
#include "net/realtime/FrameCodec.h"

#include <cstring>

#include "engine/Log.h"
#include "net/realtime/Message.h"

namespace quorin::quorinnet {

FrameError FrameCodec::CreateEnetMessage(int32_t msgno, const PayloadStream& payload,
                                         std::vector<uint8_t>& out) {
  return CreateEnetMessage(msgno, payload.Data(), payload.Size(), out);
}

FrameError FrameCodec::CreateEnetMessage(int32_t msgno, const uint8_t* data, size_t size,
                                         std::vector<uint8_t>& out) {
  // Cleared before the checks, so a refused call can't leave an earlier frame behind. `data` must
  // not point into `out`.
  out.clear();
  if (msgno < 0 || msgno > 0xFFFF) return FrameError::MessageNumberOutOfRange;
  if (size > kMaxSinglePayload) return FrameError::PayloadTooLong;
  // The length and number, then the payload, each written once (no zeros first).
  const size_t len = size + 2;
  // The length counts the number's two bytes but not its own: 10 payload bytes give 12, written 00
  // 0C. The largest payload gives 32767, 7F FF.
  const uint8_t head[4] = {static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len & 0xFF),
                           static_cast<uint8_t>((msgno >> 8) & 0xFF), static_cast<uint8_t>(msgno & 0xFF)};
  out.reserve(size + 4);
  out.insert(out.end(), head, head + 4);
  if (size) out.insert(out.end(), data, data + size);
  return FrameError::None;
}

FrameError FrameCodec::WriteEnetMessage(int32_t msgno, const uint8_t* data, size_t size, uint8_t* out) {
  // Both checks come before the first write, so a refusal leaves the caller's memory as it was.
  if (msgno < 0 || msgno > 0xFFFF) return FrameError::MessageNumberOutOfRange;
  if (size > kMaxSinglePayload) return FrameError::PayloadTooLong;
  const size_t len = size + 2;
  out[0] = static_cast<uint8_t>(len >> 8);
  out[1] = static_cast<uint8_t>(len & 0xFF);
  out[2] = static_cast<uint8_t>((msgno >> 8) & 0xFF);
  out[3] = static_cast<uint8_t>(msgno & 0xFF);
  // memcpy must not be given a null pointer even for 0 bytes, and an empty payload may come with
  // one.
  if (size) std::memcpy(out + 4, data, size);
  return FrameError::None;
}

std::optional<Protocol> FrameCodec::DataToProtocol(std::shared_ptr<const std::vector<uint8_t>> packet,
                                                   const HeartbeatAnswer& answer) {
  if (!packet || packet->size() < 2) return std::nullopt;
  const auto& d = *packet;
  // Read as signed: FF FF is -1, which would need a packet of 1 byte, so a combined frame fails
  // the next test.
  const int16_t len = static_cast<int16_t>(static_cast<uint16_t>(d[0] << 8 | d[1]));
  if (static_cast<long>(d.size()) != static_cast<long>(len) + 2) return std::nullopt;
  if (d.size() < 4) {
    engine::Log::Warning("[ENET]:DataToProtocol, Exception frame of ", d.size(),
                         " bytes has no message number");
    return std::nullopt;
  }
  const int32_t msgno = d[2] << 8 | d[3];
  if (msgno == Message::MSG_HEARTBEAT) {
    if (answer) answer(HeartbeatAnswerFrame());
    return std::nullopt;
  }
  Protocol p;
  p.msgno = msgno;
  // The size is at least 4 here, so `len` is at least 2 and the subtraction can't wrap.
  p.stream = PayloadStream(std::move(packet), 4, static_cast<size_t>(len) - 2);
  return p;
}

bool FrameCodec::DataToBoardCastProtocol(const std::shared_ptr<const std::vector<uint8_t>>& packet,
                                         std::vector<Protocol>& out) {
  out.clear();
  if (!packet) return false;
  const auto& d = *packet;
  const size_t size = d.size();
  if (size < 2 || d[0] != 0xFF || d[1] != 0xFF) return false;
  size_t pos = 2;
  while (pos < size) {
    const size_t n = d[pos];
    // `n` leaves out its own byte, so the entry's last byte is at pos + n. In FF FF 04 01 01 AA
    // that is 2 + 4 = 6, past the last index 5: refused.
    if (n < 3 || pos + n >= size) {
      out.clear();
      return false;
    }
    Protocol& p = out.emplace_back();
    p.msgno = d[pos + 1] << 8 | d[pos + 2];
    p.stream = PayloadStream(packet, pos + 3, n - 2);
    pos += n + 1;
  }
  return true;
}

std::optional<FrameCodec::CombinedFrame> FrameCodec::ReadCombinedFrame(
    std::shared_ptr<const std::vector<uint8_t>> packet, size_t* numberedZero) {
  if (numberedZero) *numberedZero = 0;
  if (!packet) return std::nullopt;
  const std::vector<uint8_t>& d = *packet;
  const size_t size = d.size();
  if (size < 2 || d[0] != 0xFF || d[1] != 0xFF) return std::nullopt;
  // The entries' lengths lead from one to the next: ask for all of the frame's memory at once
  // rather than wait for each line in turn.
  for (size_t line = 64; line < size; line += 64) __builtin_prefetch(d.data() + line);
  size_t zero = 0;
  for (size_t pos = 2; pos < size;) {
    const size_t n = d[pos];
    if (n < 3 || pos + n >= size) return std::nullopt;
    if (d[pos + 1] == 0 && d[pos + 2] == 0) ++zero;
    pos += n + 1;
  }
  // Handed over only after the whole walk passed; a refused packet reports 0 even if it held
  // entries numbered 0.
  if (numberedZero) *numberedZero = zero;
  return CombinedFrame(std::move(packet));
}

std::optional<std::vector<Protocol>> FrameCodec::DataToBoardCastProtocol(
    std::shared_ptr<const std::vector<uint8_t>> packet) {
  std::vector<Protocol> out;
  if (!DataToBoardCastProtocol(packet, out)) return std::nullopt;
  return out;
}

bool FrameCodec::CreateCombinedFrame(
    const std::vector<std::pair<int32_t, std::vector<uint8_t>>>& entries, std::vector<uint8_t>& out) {
  out.assign({0xFF, 0xFF});
  for (const auto& [msgno, payload] : entries) {
    if (payload.empty() || payload.size() > kMaxCombinedPayload || msgno < 0 || msgno > 0xFFFF) {
      out.clear();
      return false;
    }
    // At most 253 + 2 = 255, which just fits the byte. An empty payload would give 2, which the
    // readers refuse.
    out.push_back(static_cast<uint8_t>(payload.size() + 2));
    out.push_back(static_cast<uint8_t>(msgno >> 8));
    out.push_back(static_cast<uint8_t>(msgno & 0xFF));
    out.insert(out.end(), payload.begin(), payload.end());
  }
  return true;
}

const std::vector<uint8_t>& FrameCodec::HeartbeatAnswerFrame() {
  static const std::vector<uint8_t> frame{0x00, 0x04, 0x00, 0x01, '{', '}'};
  return frame;
}

}  // namespace quorin::quorinnet
