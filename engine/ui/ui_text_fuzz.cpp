// Fuzzes the handling of texts from outside (server messages, rider names): UTF-8 decoding,
// measuring, wrapping and rich-text stripping, and the input rules of text fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/text/Utf8.h"

using namespace quorin::engine::ui;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string s(reinterpret_cast<const char*>(data), size);
  const Font& f = Font::Default();
  float w = f.MeasureWidth(s, 20);
  if (w < 0) __builtin_trap();
  float box = size > 0 ? static_cast<float>(data[0]) : 0;
  size_t chars = 0;
  for (auto& line : f.WrapLines(s, 20, box)) chars += engine::Utf8::Decode(line).size();
  if (chars > engine::Utf8::Decode(s).size()) __builtin_trap();  // wrapping never invents text
  Text t;
  t.text = s;
  (void)t.VisibleText();
  InputField field;
  for (int type = 0; type <= static_cast<int>(ContentType::Custom); ++type) {
    field.contentType = static_cast<ContentType>(type);
    field.characterLimit = size % 7;
    (void)field.Validate(s, static_cast<int>(size % 11) - 3, size > 1 ? data[1] : 0);
    field.SetTextWithoutNotify(s);
    if (field.characterLimit > 0 && engine::Utf8::Decode(field.text()).size() > static_cast<size_t>(field.characterLimit))
      __builtin_trap();  // the limit always holds
  }
  return 0;
}
