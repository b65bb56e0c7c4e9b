// Feeds arbitrary addresses to the web address reader: it answers or refuses, never crashes,
// and an address whose every parameter was masked reads back with every value masked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/WebAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quorin::WebAddress;
  const std::string url(reinterpret_cast<const char*>(data), size);
  if (auto o = WebAddress::OriginOf(url); o && (o->port < 0 || o->port > 65535 || o->host.empty())) __builtin_trap();
  (void)WebAddress::HasUser(url);
  (void)WebAddress::Decode(url);
  auto maskAll = [](std::string_view, std::string_view) { return WebAddress::QueryEdit::Mask; };
  auto masked = WebAddress::EditQuery(url, maskAll);
  if (!masked) return 0;
  (void)WebAddress::EditQuery(*masked, [](std::string_view, std::string_view value) {
    if (!value.empty() && value != "***") __builtin_trap();
    return WebAddress::QueryEdit::Keep;
  });
  auto dropAll = [](std::string_view, std::string_view) { return WebAddress::QueryEdit::Drop; };
  (void)WebAddress::EditQuery(url, dropAll);
  return 0;
}
