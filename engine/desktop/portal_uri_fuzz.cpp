// libFuzzer target: the address the desktop's file chooser answers with (from another process
// on the bus) turned into the local path the app reads, which must be an absolute path of this
// machine with no NUL in it, or nothing.
#include <cstdint>
#include <string>

#include "engine/desktop/DesktopPortal.h"
#include "engine/desktop/DesktopSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string uri(reinterpret_cast<const char*>(data), size);
  const std::string path = quorin::engine::DesktopPortal::FilePathOf(uri);
  if (!path.empty() && (path.front() != '/' || path.find('\0') != std::string::npos)) __builtin_trap();
  if (!path.empty() && uri.rfind("file://", 0) != 0) __builtin_trap();
  // A web address the desktop may open is http or https, with no blank or control byte.
  if (quorin::engine::DesktopSystem::WebAddress(uri)) {
    std::string lower;
    for (char c : uri) {
      if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) __builtin_trap();
      lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) __builtin_trap();
  }
  return 0;
}
