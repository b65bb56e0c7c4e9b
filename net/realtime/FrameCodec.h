// The real-time frame format: single frames (2-byte length, 2-byte number, payload; big-endian)
// and the server's combined frames (0xFF 0xFF, then entries of 1-byte length, 2-byte number,
// payload). The writer refuses exactly what the reader would drop.
//
//   std::vector<uint8_t> frame;
//   if (FrameCodec::CreateEnetMessage(257, stream, frame) == FrameError::None) send(frame);
//   auto list = FrameCodec::DataToBoardCastProtocol(packet);   // nullopt: not a combined frame
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "net/realtime/Protocol.h"

namespace quorin::quorinnet {

enum class FrameError { None, PayloadTooLong, MessageNumberOutOfRange };

// Pure functions apart from the heartbeat answer; any thread.
class FrameCodec {
 public:
  // Largest payload a single frame carries (the reader reads the length as signed 16 bits).
  static constexpr size_t kMaxSinglePayload = 32765;
  // Largest payload of one entry of a combined frame.
  static constexpr size_t kMaxCombinedPayload = 253;

  // Sends a ready frame back to the packet's sender, reliably on channel 0.
  using HeartbeatAnswer = std::function<void(const std::vector<uint8_t>& frame)>;

  // Writes the single frame of `msgno` with the whole content of `payload` into `out`.
  // Returns the error (and leaves `out` empty) for a payload over 32,765 bytes or a number
  // outside 0-65535.
  static FrameError CreateEnetMessage(int32_t msgno, const PayloadStream& payload,
                                      std::vector<uint8_t>& out);
  static FrameError CreateEnetMessage(int32_t msgno, const uint8_t* data, size_t size,
                                      std::vector<uint8_t>& out);
  // The same frame written into `out`, room for `size` + 4 bytes the caller owns (such as a
  // packet's own memory); the same errors, with nothing written.
  static FrameError WriteEnetMessage(int32_t msgno, const uint8_t* data, size_t size, uint8_t* out);

  // Reads one packet as a single frame. A heartbeat (number 1) is answered through `answer`
  // with the frame 00 04 00 01 "{}" and yields nothing. A length field that does not match the
  // packet yields nothing; a packet of 2 or 3 bytes logs the read failure.
  static std::optional<Protocol> DataToProtocol(std::shared_ptr<const std::vector<uint8_t>> packet,
                                                const HeartbeatAnswer& answer);

  // Reads one packet as a combined frame; nullopt when it is not one or any entry is malformed
  // (the whole packet is dropped). The marker alone gives an empty list.
  static std::optional<std::vector<Protocol>> DataToBoardCastProtocol(
      std::shared_ptr<const std::vector<uint8_t>> packet);
  // The same into `out` (cleared first), reusing its storage; returns false where the other
  // form gives nullopt (and leaves `out` empty).
  static bool DataToBoardCastProtocol(const std::shared_ptr<const std::vector<uint8_t>>& packet,
                                      std::vector<Protocol>& out);

  // A combined frame found well-formed (what DataToBoardCastProtocol reads), sharing the
  // packet's bytes: the link's thread checks a frame as it arrives, the main thread reads its
  // entries without checking it again.
  class CombinedFrame {
   public:
    const std::shared_ptr<const std::vector<uint8_t>>& bytes() const { return bytes_; }

   private:
    friend class FrameCodec;
    explicit CombinedFrame(std::shared_ptr<const std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
  };
  // `packet` as a combined frame; nullopt where DataToBoardCastProtocol gives nullopt.
  // `numberedZero` counts its entries numbered 0.
  static std::optional<CombinedFrame> ReadCombinedFrame(std::shared_ptr<const std::vector<uint8_t>> packet,
                                                        size_t* numberedZero = nullptr);
  // Calls `fn(msgno, stream)` for each entry of `frame` in order, each stream borrowing the
  // frame's bytes (a copy of the stream keeps them). No message list is made.
  template <class Fn>
  static void ForEachEntry(const CombinedFrame& frame, Fn&& fn) {
    // The frame was found well-formed: it holds the marker, and each entry (length n >= 3)
    // ends inside it. Its bytes are shared and never change, so they are read through one
    // pointer taken once.
    const std::vector<uint8_t>& d = *frame.bytes_;
    const uint8_t* p = d.data() + 2;
    const uint8_t* const end = d.data() + d.size();
    PayloadStream stream(&frame.bytes_, nullptr, 0);
    while (p < end) {
      const size_t n = p[0];
      stream.BorrowEntry(p + 3, n - 2);
      fn(static_cast<int32_t>(p[1] << 8 | p[2]), stream);
      p += n + 1;
    }
  }

  // Writes a combined frame of the given messages (server side and tests). Returns false
  // when a payload is empty or longer than 253 bytes, or a number is outside 0-65535.
  static bool CreateCombinedFrame(const std::vector<std::pair<int32_t, std::vector<uint8_t>>>& entries,
                                  std::vector<uint8_t>& out);

  // The shared heartbeat answer frame: 00 04 00 01 7B 7D.
  static const std::vector<uint8_t>& HeartbeatAnswerFrame();
};

}  // namespace quorin::quorinnet
