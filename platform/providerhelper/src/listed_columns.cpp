// Which live column record belongs to which rows: one table for the process,
// under one lock, since requests on several threads make, use and release
// lists at once.
#include "listed_columns.h"

#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "fixed_text.h"

namespace providerhelper {

namespace {

struct Attachment {
  std::shared_ptr<const StaticSnapshot> snapshot;
  std::size_t column = 0;
};

struct Registry {
  std::mutex lock;
  std::unordered_map<const void*, Attachment> records;
};

// Made on first use, never at load time.
Registry& Records() {
  static Registry registry;
  return registry;
}

// Unties the records from `first` up to (not including) `end`. The caller
// holds the lock.
void Untie(Registry& registry, const PH_ColumnName* first, const PH_ColumnName* end) noexcept {
  for (const PH_ColumnName* record = first; record != end; record = record->next) {
    registry.records.erase(record);
  }
}

}  // namespace

void AttachSnapshot(const PH_ColumnName* head,
                    std::shared_ptr<const StaticSnapshot> snapshot) noexcept {
  if (head == nullptr || snapshot == nullptr) return;
  Registry& registry = Records();
  const std::lock_guard<std::mutex> guard(registry.lock);
  const PH_ColumnName* record = head;
  try {
    for (std::size_t k = 0; record != nullptr && k < snapshot->ColumnCount();
         record = record->next, ++k) {
      registry.records.insert_or_assign(record, Attachment{snapshot, k});
    }
  } catch (const std::bad_alloc&) {
    Untie(registry, head, record);
  }
}

void DetachRecords(const PH_ColumnName* first) noexcept {
  if (first == nullptr) return;
  Registry& registry = Records();
  const std::lock_guard<std::mutex> guard(registry.lock);
  Untie(registry, first, nullptr);
}

AttachedValue ServeAttached(const void* record, const char* source, const char* className, int row,
                            char* text, std::size_t textSize) {
  if (record == nullptr || source == nullptr || text == nullptr) return AttachedValue::kNotAttached;
  Registry& registry = Records();
  const std::lock_guard<std::mutex> guard(registry.lock);
  const auto found = registry.records.find(record);
  if (found == registry.records.end()) return AttachedValue::kNotAttached;
  const Attachment& attached = found->second;
  const StaticSnapshot& rows = *attached.snapshot;
  // A live record is ours, so reading its name is safe; a caller that wrote
  // another name into it asks for another column.
  const auto* named = static_cast<const PH_ColumnName*>(record);
  const std::string_view name = ViewFixed(named->name, sizeof(named->name));
  if (!rows.Serves(source, className) || name != rows.ColumnName(attached.column)) {
    return AttachedValue::kNotAttached;
  }
  const std::optional<std::string_view> value = rows.Value(attached.column, row);
  if (!value) return AttachedValue::kNoSuchRow;
  CopyFixed(text, textSize, *value);
  return AttachedValue::kServed;
}

}  // namespace providerhelper
