// libFuzzer target: a resolved service as avahi-daemon reports it (name, address, port and TXT
// entries, all from the network) turned into the discovery text, which must keep its five
// fields whatever the service says about itself.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/plugins/mdns/AvahiMDNS.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Fields separated by 0x00: name, address, then TXT entries; the first two bytes are the port.
  const auto port = static_cast<uint16_t>(data[0] | (data[1] << 8));
  std::vector<std::string> parts(1);
  for (size_t i = 2; i < size; ++i) {
    if (data[i] == 0) parts.emplace_back();
    else parts.back() += static_cast<char>(data[i]);
  }
  const std::string name = parts[0];
  const std::string address = parts.size() > 1 ? parts[1] : "";
  std::vector<std::vector<uint8_t>> txt;
  for (size_t i = 2; i < parts.size(); ++i) txt.emplace_back(parts[i].begin(), parts[i].end());
  std::string why;
  const std::string text = quorin::engine::mdns::AvahiMDNS::Text(name, address, port, txt, &why);
  if (text.empty()) {
    if (why.empty()) __builtin_trap();  // a skipped service always says why
    return 0;
  }
  if (std::count(text.begin(), text.end(), ';') != 4) __builtin_trap();
  if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) __builtin_trap();
  return 0;
}
