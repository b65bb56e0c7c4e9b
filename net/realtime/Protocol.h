// One real-time message as read from a frame or handed between threads, with its payload as a
// read-only byte stream over the packet it came from (no copy per message).
//
//   quorinnet::Protocol p{quorinnet::Message::MSG_SYNC_TIME, quorinnet::PayloadStream::FromText("{}")};
//   std::string body = p.stream->ReadAllText();
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::quorinnet {

class FrameCodec;

// A readable byte stream over a shared buffer. Copies share the bytes but keep their own
// position. A borrowing stream (the messages of a combined frame while they are dispatched) reads
// bytes that another owner keeps; a copy or move of it takes a share of its own. Any thread, one
// owner at a time.
class PayloadStream {
 public:
  PayloadStream() = default;
  // A stream over bytes [offset, offset + size) of `buffer`.
  PayloadStream(std::shared_ptr<const std::vector<uint8_t>> buffer, size_t offset, size_t size);
  // A stream over bytes [offset, offset + size) of `*keeper`, which must outlive it.
  static PayloadStream Borrowing(const std::shared_ptr<const std::vector<uint8_t>>& keeper, size_t offset, size_t size);
  PayloadStream(const PayloadStream& o) : buffer_(o.Share()), data_(o.data_), size_(o.size_), pos_(o.pos_) {}
  PayloadStream(PayloadStream&& o) noexcept
      : buffer_(o.keeper_ ? *o.keeper_ : std::move(o.buffer_)), data_(o.data_), size_(o.size_), pos_(o.pos_) {
    if (!o.keeper_) o.data_ = nullptr, o.size_ = 0, o.pos_ = 0;
  }
  PayloadStream& operator=(const PayloadStream& o) {
    if (this != &o) *this = PayloadStream(o);
    return *this;
  }
  PayloadStream& operator=(PayloadStream&& o) noexcept {
    if (this == &o) return *this;
    buffer_ = o.keeper_ ? *o.keeper_ : std::move(o.buffer_);
    keeper_ = nullptr;
    data_ = o.data_, size_ = o.size_, pos_ = o.pos_;
    if (!o.keeper_) o.data_ = nullptr, o.size_ = 0, o.pos_ = 0;
    return *this;
  }
  // A borrowing stream turned to bytes [offset, offset + size) of the same owner, read from
  // the start (nothing for a stream that owns its bytes).
  void Borrow(size_t offset, size_t size) {
    if (!keeper_ || !*keeper_) return;
    data_ = size ? (*keeper_)->data() + offset : nullptr, size_ = size, pos_ = 0;
  }
  // A stream over a copy of the given bytes or text.
  static PayloadStream FromBytes(const uint8_t* data, size_t size);
  static PayloadStream FromBytes(const std::vector<uint8_t>& bytes);
  static PayloadStream FromText(std::string_view text);

  // The whole payload, whatever the position (null when empty).
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  // Reading position.
  size_t Position() const { return pos_; }
  void Rewind() { pos_ = 0; }
  // Copies up to `n` bytes from the position on; returns how many were copied.
  size_t Read(uint8_t* out, size_t n);
  // The bytes from the position to the end, as text; the position moves to the end.
  std::string ReadAllText();
  // The whole payload as text or bytes (position unchanged).
  std::string ToText() const;
  std::vector<uint8_t> ToBytes() const;

 private:
  friend class FrameCodec;
  PayloadStream(const std::shared_ptr<const std::vector<uint8_t>>* keeper, const uint8_t* data, size_t size)
      : keeper_(keeper), data_(size ? data : nullptr), size_(data ? size : 0) {}
  // Borrow for the frame reader, which hands the entry's own bytes (`size` > 0).
  void BorrowEntry(const uint8_t* data, size_t size) {
    if (keeper_) data_ = data, size_ = size, pos_ = 0;
  }
  std::shared_ptr<const std::vector<uint8_t>> Share() const { return keeper_ ? *keeper_ : buffer_; }

  std::shared_ptr<const std::vector<uint8_t>> buffer_;
  const std::shared_ptr<const std::vector<uint8_t>>* keeper_ = nullptr;  // a borrowing stream's owner
  const uint8_t* data_ = nullptr;  // null whenever size_ is 0
  size_t size_ = 0;
  size_t pos_ = 0;
};

// One message; handed from the worker to the main thread, owned by one thread at a time.
// `stream` is absent for the local link-lost notice (number 0) and for the
// substitute reply made when a reconnect reply cannot be read.
struct Protocol {
  int32_t msgno = 0;
  std::optional<PayloadStream> stream;
};

}  // namespace quorin::quorinnet
