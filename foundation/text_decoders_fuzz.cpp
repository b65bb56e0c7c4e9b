// Fuzzes the decoders of outside texts: escapes, hex, URL-safe Base64, UTF-8, colour texts,
// composite and date formats, and the display-width cut.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "foundation/DateUtils.h"
#include "foundation/StringUtility.h"
#include "foundation/StringUtils.h"
#include "foundation/TextUtil.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "engine/text/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorin;
  static bool quiet = (engine::Log::SetEcho(false), true);
  (void)quiet;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  Util::Unicode2String(in);
  Util::GetContentFromHexString(in);
  Util::FormatToEvenLength(in);
  if (auto back = StringUtils::FromBase64URLSafe(in)) StringUtils::Encode(*back);
  engine::Utf8::Encode(engine::Utf8::Decode(in));
  StringUtility::TruncateWithOverflowEllipsis(in, static_cast<int>(size % 17));
  Util::TryGetColorFromString(in.substr(0, 12));
  std::string error;
  std::vector<FormatArg> args = {1, 2.5, "x", -7};
  std::string format(in);
  TextUtil::TryFormat(format.c_str(), &args, &error);
  DateTime::FromUnixMillisecondsUtc(static_cast<int64_t>(size) * 86400000LL).ToString(in.substr(0, 64));
  Util::SecondToStringWithFormat(static_cast<double>(size) * 1.37, in.substr(0, 8));
  return 0;
}
