// Object path services of the client library: comparing two paths and parsing
// the text form of a path.
#include <cmpimacs.h>

#include "cimom/client_library.h"
#include "halvet/cimom.h"
#include "support/c_boundary.h"
#include "support/cmpi_ref.h"
#include "support/text.h"

namespace halvet::cimom {
namespace {

constexpr const char kInternalError[] = "Internal Error";
constexpr const char kInvalidPathText[] = "Invalid objectPath string";

// The text of a broker string, "" when there is none. The string is the
// broker's; it is not released here. CMGetCharPtr reads the string's own
// characters, without a call into the broker.
const char* TextOf(const CMPIString* text) {
  if (text == nullptr) return "";
  const char* chars = CMGetCharPtr(text);
  return chars != nullptr ? chars : "";
}

bool SameNameSpaceAndClass(const CMPIObjectPath* a, const CMPIObjectPath* b) {
  return EqualsNoCase(TextOf(a->ft->getNameSpace(a, nullptr)),
                      TextOf(b->ft->getNameSpace(b, nullptr))) &&
         EqualsNoCase(TextOf(a->ft->getClassName(a, nullptr)),
                      TextOf(b->ft->getClassName(b, nullptr)));
}

// Paths are never reported equal unless the client library confirms it; the
// key comparison is the client's.
int Compare(const CMPIObjectPath* a, const CMPIObjectPath* b) {
  if (a == nullptr || b == nullptr || a->ft == nullptr || b->ft == nullptr) return 1;
  if (!SameNameSpaceAndClass(a, b)) return 1;
  const char* symbol = nullptr;
  const int kind = BoundKind();
  if (kind == CIMOM_ZOR) symbol = kZorCompare;
  if (kind == CIMOM_SFCB) symbol = kSfcbCompare;
  if (symbol == nullptr) return 1;
  auto compare = LookUp<ObjectPathCompareFunction>(BoundLibrary(), symbol);
  return compare != nullptr ? compare(a, b) : 1;
}

CMPIObjectPath* ParseWithZor(const char* text, char** message) {
  if (text == nullptr || message == nullptr) return nullptr;
  void* library = BoundLibrary();
  auto newString = LookUp<ZorNewStringFunction>(library, kZorNewString);
  auto toPath = LookUp<ZorStringToPathFunction>(library, kZorStringToPath);
  if (newString == nullptr || toPath == nullptr) return nullptr;
  CMPIStatus status = {CMPI_RC_OK, nullptr};
  // The intermediate string is needed only to make the path: it is released
  // when the path is made (or not), so nothing stays alive per conversion.
  Owned<CMPIString> handle(newString(text, &status));
  if (status.rc != CMPI_RC_OK) {
    *message = const_cast<char*>(kInternalError);
    return nullptr;
  }
  status = {CMPI_RC_OK, nullptr};
  CMPIObjectPath* path = toPath(handle.get(), &status);
  if (status.rc != CMPI_RC_OK) {
    *message = const_cast<char*>(kInvalidPathText);
    return nullptr;
  }
  return path;
}

CMPIObjectPath* ParseWithSfcb(const char* text, char** message) {
  // A missing text is refused here rather than handed to the client.
  if (text == nullptr) return nullptr;
  auto parse = LookUp<SfcbGetObjectPathFunction>(BoundLibrary(), kSfcbGetObjectPath);
  return parse != nullptr ? parse(text, message) : nullptr;
}

CMPIObjectPath* Parse(const char* text, char** message) {
  const int kind = BoundKind();
  if (kind == CIMOM_SFCB) return ParseWithSfcb(text, message);
  if (kind == CIMOM_ZOR) return ParseWithZor(text, message);
  return nullptr;
}

}  // namespace
}  // namespace halvet::cimom

extern "C" HALVET_EXPORT int CompareObjectPath(const CMPIObjectPath* a,
                                               const CMPIObjectPath* b) noexcept {
  return halvet::AtCBoundary(-1, [&] { return halvet::cimom::Compare(a, b); });
}

extern "C" HALVET_EXPORT CMPIObjectPath* ConvertStringToObjectPath(const char* text,
                                                                   char** message) noexcept {
  return halvet::AtCBoundary(nullptr, [&] { return halvet::cimom::Parse(text, message); });
}
