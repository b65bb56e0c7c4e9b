#include "devices/vrel/VrelMessage.h"

#include "devices/parsers/HexUtil.h"

namespace quorin {

std::string Hex2(int v) {
  static const char* digits = "0123456789ABCDEF";
  std::string s(2, '0');
  s[0] = digits[(v >> 4) & 0xF];
  s[1] = digits[v & 0xF];
  return s;
}

std::string VrelMessage::ToString() const {
  return address + functionCode + Hex2(resourcesID) + Hex2(pageID) + data;
}

std::vector<uint8_t> VrelMessage::ToBytes() const {
  auto bytes = HexUtil::StringToByteArray(ToString());
  return bytes ? *bytes : std::vector<uint8_t>{};
}

int VrelMessage::SubId() const {
  bool paged = (resourcesID == 0x01 && pageID == 0xF2) || (resourcesID == 0x11 && pageID == 0xE5) ||
               (resourcesID == 0x22 && pageID == 0xE4);
  if (!paged || data.size() < 2) return -1;
  auto b = HexUtil::StringToByteArray(data.substr(0, 2));
  return b && !b->empty() ? (*b)[0] : -1;
}

uint16_t VrelCrc::UpdateCRC16(uint16_t crc, uint8_t byte) {
  uint32_t reg = crc;
  for (int i = 7; i >= 0; --i) {
    bool top = (reg & 0x8000) != 0;
    reg = ((reg << 1) | ((byte >> i) & 1)) & 0xFFFF;
    if (top) reg ^= 0x1021;
  }
  return static_cast<uint16_t>(reg);
}

uint16_t VrelCrc::CalCRC16(const uint8_t* bytes, size_t size) {
  uint16_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = UpdateCRC16(crc, bytes[i]);
  crc = UpdateCRC16(crc, 0);
  return UpdateCRC16(crc, 0);
}

}  // namespace quorin
