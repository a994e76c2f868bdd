// Definition rows copied into one block: measured first, then laid out.
#include "definitions/row_copy.h"

#include <cstddef>
#include <cstring>

#include "support/allocation.h"

namespace halvet::definitions {
namespace {

// One list of a row: its array and the count that says how many texts it has.
struct ListField {
  char** AssociationRow::*list;
  int AssociationRow::*count;
};

constexpr ListField kLists[] = {
    {&AssociationRow::PropertyNames, &AssociationRow::PropertyCount},
    {&AssociationRow::PropertyTypes, &AssociationRow::PropertyCount},
    {&AssociationRow::StaticLeftClasses, &AssociationRow::StaticLeftCount},
    {&AssociationRow::StaticRightClasses, &AssociationRow::StaticRightCount},
    {&AssociationRow::DynamicLeftClassList, &AssociationRow::DynamicLeftCount},
    {&AssociationRow::DynamicRightClassList, &AssociationRow::DynamicRightCount},
};

// The number of texts of a list that are copied: none of a NULL list.
std::size_t CopiedTexts(const AssociationRow& row, const ListField& field) {
  if (row.*field.list == nullptr || row.*field.count <= 0) return 0;
  return static_cast<std::size_t>(row.*field.count);
}

// The entries the copy of a list takes: its texts and the NULL entry after
// them, which an empty list has too; none for a NULL list.
std::size_t ListSlots(const AssociationRow& row, const ListField& field) {
  return row.*field.list == nullptr ? 0 : CopiedTexts(row, field) + 1;
}

// Adds `more` to `total`; false when the sum does not fit.
bool Grow(std::size_t& total, std::size_t more) {
  return !__builtin_add_overflow(total, more, &total);
}

// The sizes of the block's three parts.
struct Layout {
  std::size_t rowBytes = 0;
  std::size_t slots = 0;  // list entries, of all lists together
  std::size_t textBytes = 0;
};

bool Measure(const AssociationRow* rows, std::size_t count, Layout& layout) {
  if (__builtin_mul_overflow(count, sizeof(AssociationRow), &layout.rowBytes)) return false;
  for (std::size_t r = 0; r < count; ++r) {
    for (const ListField& field : kLists) {
      const std::size_t texts = CopiedTexts(rows[r], field);
      if (!Grow(layout.slots, ListSlots(rows[r], field))) return false;
      char** list = rows[r].*field.list;
      for (std::size_t i = 0; i < texts; ++i) {
        if (list[i] != nullptr && !Grow(layout.textBytes, std::strlen(list[i]) + 1)) return false;
      }
    }
  }
  return true;
}

// Fills the block laid out by `layout`: rows, then the list arrays at
// `slots`, then the texts at `texts`.
class BlockWriter {
 public:
  BlockWriter(char** slots, char* texts) : slots_(slots), texts_(texts) {}

  void CopyRow(const AssociationRow& from, AssociationRow& to) {
    to = from;
    to.Reserved1 = nullptr;
    to.Reserved2 = nullptr;
    to.Reserved3 = 0;
    to.Reserved4 = nullptr;
    for (const ListField& field : kLists) to.*field.list = CopyList(from, field);
  }

 private:
  // The block is zeroed: the entry after the last text is NULL already.
  char** CopyList(const AssociationRow& from, const ListField& field) {
    const std::size_t slots = ListSlots(from, field);
    if (slots == 0) return nullptr;
    char** list = slots_;
    slots_ += slots;
    char** source = from.*field.list;
    for (std::size_t i = 0; i < CopiedTexts(from, field); ++i) list[i] = CopyText(source[i]);
    return list;
  }

  char* CopyText(const char* text) {
    if (text == nullptr) return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    char* copy = texts_;
    std::memcpy(copy, text, size);
    texts_ += size;
    return copy;
  }

  char** slots_;
  char* texts_;
};

}  // namespace

RowBlock CopyRows(const AssociationRow* rows, int count) noexcept {
  if (rows == nullptr || count <= 0) return nullptr;
  const auto rowCount = static_cast<std::size_t>(count);
  Layout layout;
  if (!Measure(rows, rowCount, layout)) return nullptr;
  std::size_t total = layout.rowBytes;
  std::size_t slotBytes = 0;
  if (__builtin_mul_overflow(layout.slots, sizeof(char*), &slotBytes) || !Grow(total, slotBytes) ||
      !Grow(total, layout.textBytes)) {
    return nullptr;
  }
  // The row array's size is a multiple of the alignment of a pointer, so the
  // list arrays that follow it are aligned.
  static_assert(sizeof(AssociationRow) % alignof(char*) == 0);
  RowBlock block(static_cast<AssociationRow*>(AllocateZeroed(1, total)));
  if (block == nullptr) return nullptr;
  char* const base = reinterpret_cast<char*>(block.get());
  auto* const slots = reinterpret_cast<char**>(base + layout.rowBytes);
  BlockWriter writer(slots, base + layout.rowBytes + slotBytes);
  for (std::size_t r = 0; r < rowCount; ++r) writer.CopyRow(rows[r], block.get()[r]);
  return block;
}

}  // namespace halvet::definitions
