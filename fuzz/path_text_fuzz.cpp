// Fuzz target: the object path text of the in-memory object manager. A text
// that parses must print to a text that parses to the same path. (Printing
// need not be a fixed point: bare numbers carry no type, so a real -0 prints
// as "-0" and reads back as the equal integer 0.)
#include <cstdint>
#include <optional>
#include <string>

#include "check.h"
#include "testcimom/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = halvet::fuzz::AsText(data, size);
  std::string error;
  const std::optional<testcimom::Path> parsed = testcimom::ParsePathText(text, &error);
  if (!parsed) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(!parsed->className.empty());
  // A path equals itself (no value that is unequal to itself slips in).
  FUZZ_CHECK(*parsed == *parsed);
  const std::string printed = testcimom::ToText(*parsed);
  const std::optional<testcimom::Path> reparsed = testcimom::ParsePathText(printed, &error);
  FUZZ_CHECK(reparsed.has_value());
  FUZZ_CHECK(*reparsed == *parsed);
  return 0;
}
