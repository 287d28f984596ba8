// Fuzz target: the reading of the hook's output envelope, from raw output
// bytes through their decoding to text. The decoded text must be valid UTF-8
// and decoding it again must change nothing; finding the envelope must never
// crash, hang on deep nesting or throw.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/utf8.h"
#include "tests/primer_first_run/envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text(primer::output_text(bytes).view());
  if (!platform::is_valid_utf8(text)) std::abort();
  if (primer::output_text(text) != text) std::abort();
  (void)primer::extract_additional_context(text);
  // The raw bytes too: the extractor must cope with text nobody decoded.
  (void)primer::extract_additional_context(bytes);
  return 0;
}
