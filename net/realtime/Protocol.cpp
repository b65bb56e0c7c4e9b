#include "net/realtime/Protocol.h"

#include <algorithm>
#include <cstring>

namespace quorin::quorinnet {

PayloadStream::PayloadStream(std::shared_ptr<const std::vector<uint8_t>> buffer, size_t offset,
                             size_t size)
    : buffer_(std::move(buffer)), data_(buffer_ && size ? buffer_->data() + offset : nullptr), size_(buffer_ ? size : 0) {}

PayloadStream PayloadStream::Borrowing(const std::shared_ptr<const std::vector<uint8_t>>& keeper, size_t offset,
                                       size_t size) {
  return PayloadStream(&keeper, keeper ? keeper->data() + offset : nullptr, size);
}

PayloadStream PayloadStream::FromBytes(const uint8_t* data, size_t size) {
  auto buf = std::make_shared<std::vector<uint8_t>>(data, data + size);
  return PayloadStream(std::move(buf), 0, size);
}

PayloadStream PayloadStream::FromBytes(const std::vector<uint8_t>& bytes) {
  return FromBytes(bytes.data(), bytes.size());
}

PayloadStream PayloadStream::FromText(std::string_view text) {
  return FromBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

size_t PayloadStream::Read(uint8_t* out, size_t n) {
  size_t take = std::min(n, size_ - pos_);
  if (take) std::memcpy(out, Data() + pos_, take);
  pos_ += take;
  return take;
}

std::string PayloadStream::ReadAllText() {
  if (pos_ >= size_) return {};
  std::string text(reinterpret_cast<const char*>(Data()) + pos_, size_ - pos_);
  pos_ = size_;
  return text;
}

std::string PayloadStream::ToText() const {
  if (!size_) return {};
  return std::string(reinterpret_cast<const char*>(Data()), size_);
}

std::vector<uint8_t> PayloadStream::ToBytes() const {
  if (!size_) return {};
  return std::vector<uint8_t>(Data(), Data() + size_);
}

}  // namespace quorin::quorinnet
