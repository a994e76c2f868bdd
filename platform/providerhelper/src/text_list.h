// List columns: the stored form (a JSON array of strings) and the C arrays of
// separately allocated texts in which the records carry them.
#ifndef PROVIDERHELPER_TEXT_LIST_H
#define PROVIDERHELPER_TEXT_LIST_H

#include <string_view>

namespace providerhelper {

// Owns a calloc'd array of `count` strdup'd texts followed by one NULL entry
// (so readers that stop at the count and readers that stop at the first NULL
// both end right); empty lists have the one NULL entry only. Released with
// free() entry by entry unless handed over with Release().
class CTextArray {
 public:
  CTextArray() = default;
  CTextArray(const CTextArray&) = delete;
  CTextArray& operator=(const CTextArray&) = delete;
  CTextArray(CTextArray&& other) noexcept;
  CTextArray& operator=(CTextArray&& other) noexcept;
  ~CTextArray();

  int count() const { return count_; }
  char** items() const { return items_; }

  // Hands the array and its texts to the caller, who frees them.
  char** Release();

 private:
  friend bool ParseTextList(std::string_view stored, CTextArray& list);
  char** items_ = nullptr;
  int count_ = 0;
};

// Reads a stored list: an empty text (or a NULL column) is the empty list,
// otherwise the text must be a JSON array of strings, none holding a NUL
// character. Each string is kept exactly, however long. False when the text
// is not of that form or memory runs out; `list` is then empty.
bool ParseTextList(std::string_view stored, CTextArray& list);

// Frees `count` entries of a list array (NULL entries allowed) and the array.
void FreeTextArray(char** items, int count);

}  // namespace providerhelper

#endif
