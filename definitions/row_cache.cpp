// The rows kept per query text for the state of the association database
// they were read in, and the read of one request's rows through them.
#include "definitions/row_cache.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "ProviderHelper.h"
#include "definitions/database_path.h"
#include "definitions/database_state.h"
#include "definitions/read_failure.h"
#include "definitions/row_copy.h"

namespace halvet::definitions {

// The one way rows come into a DefinitionRows.
struct DefinitionRowsAccess {
  // The helper's answer, to be released with FreeDBData.
  static void HoldHelperAnswer(DefinitionRows& holder, AssociationRow* rows, int count) {
    holder.rows_ = rows;
    holder.count_ = count;
    holder.source_ = DefinitionRows::Source::kHelper;
  }
  static void HoldCopy(DefinitionRows& holder, RowBlock copy, int count) {
    holder.rows_ = copy.release();
    holder.count_ = holder.rows_ != nullptr ? count : 0;
    holder.source_ = DefinitionRows::Source::kCopy;
  }
};

DefinitionRows::DefinitionRows(DefinitionRows&& other) noexcept
    : rows_(std::exchange(other.rows_, nullptr)),
      count_(std::exchange(other.count_, 0)),
      source_(std::exchange(other.source_, Source::kNone)) {}

DefinitionRows& DefinitionRows::operator=(DefinitionRows&& other) noexcept {
  if (this == &other) return *this;
  Release();
  rows_ = std::exchange(other.rows_, nullptr);
  count_ = std::exchange(other.count_, 0);
  source_ = std::exchange(other.source_, Source::kNone);
  return *this;
}

void DefinitionRows::Release() noexcept {
  switch (source_) {
    case Source::kHelper:
      FreeDBData(&rows_, count_);
      break;
    case Source::kCopy:
      FreeRowBlock{}(rows_);
      break;
    case Source::kNone:
      break;
  }
  rows_ = nullptr;
  count_ = 0;
  source_ = Source::kNone;
}

namespace {

// The rows one query delivered, as read with the file in one state; never
// changed once kept, so any number of requests may copy them at once.
struct KeptRows {
  RowBlock rows;  // nullptr for no row
  int count = 0;
};

// Query texts looked up without making a string of them.
struct QueryHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view query) const noexcept {
    return std::hash<std::string_view>{}(query);
  }
};

// The kept rows of every query text, all of one state of the file. Every
// member is guarded by one mutex; kept rows are shared, so a request copying
// them keeps them alive while another drops them.
class RowCache {
  struct Entry {
    std::shared_ptr<const KeptRows> rows;
    std::uint64_t lastUse = 0;
  };
  using Entries = std::unordered_map<std::string, Entry, QueryHash, std::equal_to<>>;

 public:
  // The rows kept of `query` when the file is in `state`, the state they
  // were read in; nullptr otherwise. A file in another state than the kept
  // rows' drops all of them.
  std::shared_ptr<const KeptRows> Find(std::string_view query, const DatabaseState& state) {
    Entries dropped;
    const std::lock_guard<std::mutex> guard(lock_);
    if (state_ != state) {
      dropped.swap(entries_);
      state_.reset();
      return nullptr;
    }
    const auto found = entries_.find(query);
    if (found == entries_.end()) return nullptr;
    found->second.lastUse = ++uses_;
    return found->second.rows;
  }

  // Keeps `rows` of `query`, read with the file in `state`. Rows kept of
  // another state are dropped first; with kKeptQueries texts kept, the one
  // used least recently makes room. May throw when memory runs out; nothing
  // is kept then.
  void Keep(std::string_view query, const DatabaseState& state,
            std::shared_ptr<const KeptRows> rows) {
    Entries dropped;
    std::shared_ptr<const KeptRows> evicted;
    std::string text(query);
    const std::lock_guard<std::mutex> guard(lock_);
    if (state_ != state) {
      dropped.swap(entries_);
      state_ = state;
    }
    const auto found = entries_.find(query);
    if (found != entries_.end()) {
      // Another request read the same rows meanwhile: either is as good.
      found->second.lastUse = ++uses_;
      return;
    }
    if (entries_.size() >= static_cast<std::size_t>(kKeptQueries)) {
      auto oldest = entries_.begin();
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->second.lastUse < oldest->second.lastUse) oldest = it;
      }
      evicted = std::move(oldest->second.rows);
      entries_.erase(oldest);
    }
    entries_.emplace(std::move(text), Entry{std::move(rows), ++uses_});
  }

  // Drops everything kept.
  void DropAll() {
    Entries dropped;
    const std::lock_guard<std::mutex> guard(lock_);
    dropped.swap(entries_);
    state_.reset();
  }

 private:
  std::mutex lock_;
  // The state every kept row was read in; none while nothing is kept.
  std::optional<DatabaseState> state_;
  Entries entries_;
  std::uint64_t uses_ = 0;
};

// Made on the first read, not when the library is loaded.
RowCache& TheCache() {
  static RowCache cache;
  return cache;
}

int ReadThroughHelper(const char* query, DefinitionRows& rows) {
  AssociationRow* answer = nullptr;
  int count = 0;
  const int status = get_association_data(&answer, query, &count);
  DefinitionRowsAccess::HoldHelperAnswer(rows, answer, count);
  return status;
}

// Hands `rows` a copy of the rows kept of `query` for the file in `state`;
// false when none are kept or no copy can be made.
bool CopyKept(RowCache& cache, const char* query, const DatabaseState& state,
              DefinitionRows& rows) {
  std::shared_ptr<const KeptRows> kept = cache.Find(query, state);
  if (kept == nullptr) return false;
  if (kept->count == 0) return true;
  RowBlock copy = CopyRows(kept->rows.get(), kept->count);
  if (copy == nullptr) return false;
  DefinitionRowsAccess::HoldCopy(rows, std::move(copy), kept->count);
  return true;
}

// Keeps a copy of the helper's answer in `rows` for `query`; an answer that
// cannot be copied or kept is simply not kept.
void KeepCopy(RowCache& cache, const char* query, const DatabaseState& state,
              const DefinitionRows& rows) noexcept {
  try {
    auto kept = std::make_shared<KeptRows>();
    if (rows.rows() != nullptr && rows.count() > 0) {
      kept->rows = CopyRows(rows.rows(), rows.count());
      if (kept->rows == nullptr) return;
      kept->count = rows.count();
    }
    cache.Keep(query, state, std::move(kept));
  } catch (...) {
  }
}

int Read(RowCache& cache, const char* query, DefinitionRows& rows) {
  // Read before the file is looked at: a change from now on stamps the file
  // with this time or a later one.
  const std::optional<timespec> clock = FileClockNow();
  const std::optional<DatabaseState> before = TrustedDatabaseState(kAssociationDatabasePath);
  if (!before) {
    cache.DropAll();
    return ReadThroughHelper(query, rows);
  }
  if (CopyKept(cache, query, *before, rows)) return 0;

  const int status = ReadThroughHelper(query, rows);
  if (DefinitionReadFailed(status)) {
    cache.DropAll();
    return status;
  }
  const std::optional<DatabaseState> after = TrustedDatabaseState(kAssociationDatabasePath);
  if (!after) {
    cache.DropAll();
    return status;
  }
  // The same state on both sides of the read, settled before it began: the
  // helper read the file in that state, and any later change will show.
  if (clock && *after == *before && SettledBefore(*after, *clock)) {
    KeepCopy(cache, query, *after, rows);
  }
  return status;
}

}  // namespace

int ReadDefinitionRows(const char* query, DefinitionRows& rows) noexcept {
  rows.Release();
  if (query == nullptr) return ReadThroughHelper(query, rows);
  RowCache& cache = TheCache();
  try {
    return Read(cache, query, rows);
  } catch (...) {
    // Nothing but taking the kept rows' lock can throw (std::system_error):
    // the helper alone answers then.
    rows.Release();
    return ReadThroughHelper(query, rows);
  }
}

}  // namespace halvet::definitions
