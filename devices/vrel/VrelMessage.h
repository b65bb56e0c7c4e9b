// VrelMessage: one request of the maker's page protocol (the private CC05 characteristic),
// its request text, the progress states of a write, and the CRC-16 the smart-shifting
// handshake uses.
//
//   VrelMessage m("80", "F1", 0x01, 0x01, "FFFFFFFFFFFFFFFFFF");
//   m.ToString();                       // "80F10101FFFFFFFFFFFFFFFFFF"
//   VrelCrc::CalCRC16(bytes, 9);        // 0x31C3 for "123456789"
//
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorin {

// Progress of the road-turn write.
enum class MessageStatus { none = 0, sended = 1, receive = 2, timeout = 3, ended = 4 };

struct VrelMessage {
  std::string address;       // two upper-case hex digits; "80" = the device root
  std::string functionCode;  // "F1" read, "F2" write
  int resourcesID = 0;
  int pageID = 0;
  std::string data;          // payload as upper-case hex, may be empty

  VrelMessage() = default;
  VrelMessage(std::string address, std::string functionCode, int resourcesID, int pageID, std::string data)
      : address(std::move(address)), functionCode(std::move(functionCode)), resourcesID(resourcesID),
        pageID(pageID), data(std::move(data)) {}

  // address + function code + resource and page as two upper-case hex digits each + data.
  std::string ToString() const;
  // The request text as bytes; empty when the text is not even-length hex.
  std::vector<uint8_t> ToBytes() const;
  // The sub-id of pages that carry one in their first data byte (0x01/0xF2, 0x11/0xE5,
  // 0x22/0xE4); -1 for the other pages or an empty payload.
  int SubId() const;
};

// Two upper-case hex digits of the low byte of `v`.
std::string Hex2(int v);

struct VrelCrc {
  // CRC-16/XMODEM (poly 0x1021, init 0, no reflection) of the first `size` bytes.
  static uint16_t CalCRC16(const uint8_t* bytes, size_t size);
  static uint16_t CalCRC16(const std::vector<uint8_t>& bytes, size_t size) {
    return CalCRC16(bytes.data(), size < bytes.size() ? size : bytes.size());
  }
  // One augmented step: shifts the byte's bits (most significant first) into `crc`.
  static uint16_t UpdateCRC16(uint16_t crc, uint8_t byte);
};

}  // namespace quorin
