// The descriptor VFS: the main database read by pread() on a checked
// descriptor, without locks and without any file beside it.
#include "descriptor_vfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "support/unique_fd.h"

namespace providerhelper {

namespace {

using halvet::support::UniqueFd;

constexpr char kVfsName[] = "halvet-descriptor";
// The URI parameter that carries the descriptor number.
constexpr char kDescriptorParameter[] = "fd";
// What SQLite calls the main database; no file of that name is ever opened.
constexpr char kDatabaseName[] = "/association-database";
constexpr int kMaxPathname = 512;
constexpr int kSectorSize = 4096;

// One open main database. SQLite's header comes first, as the VFS contract
// wants: SQLite hands back the address of `base`.
struct DescriptorFile {
  DescriptorFile(const sqlite3_io_methods* methods, UniqueFd owned) noexcept
      : base{methods}, fd(std::move(owned)) {}

  sqlite3_file base;
  UniqueFd fd;
};

DescriptorFile& Of(sqlite3_file* file) { return *reinterpret_cast<DescriptorFile*>(file); }

int Close(sqlite3_file* file) {
  std::destroy_at(&Of(file));
  return SQLITE_OK;
}

// Reads `amount` bytes at `offset`. Past the end of the file the rest of the
// buffer is zeroed and SQLite told so, as it requires of a short read.
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  if (amount < 0 || offset < 0) return SQLITE_IOERR_READ;
  auto* out = static_cast<unsigned char*>(buffer);
  const auto wanted = static_cast<std::size_t>(amount);
  std::size_t done = 0;
  while (done < wanted) {
    const ssize_t got = ::pread(Of(file).fd.get(), out + done, wanted - done,
                                static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SQLITE_IOERR_READ;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  if (done == wanted) return SQLITE_OK;
  std::memset(out + done, 0, wanted - done);
  return SQLITE_IOERR_SHORT_READ;
}

int Write(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
int Truncate(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
// Nothing is ever written, so there is nothing to make durable.
int Sync(sqlite3_file*, int) { return SQLITE_OK; }

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  struct stat info {};
  if (::fstat(Of(file).fd.get(), &info) != 0) return SQLITE_IOERR_FSTAT;
  *size = static_cast<sqlite3_int64>(info.st_size);
  return SQLITE_OK;
}

// No locks: the file is read as it is, and another connection's lock never
// makes this one wait or fail.
int Lock(sqlite3_file*, int) { return SQLITE_OK; }
int Unlock(sqlite3_file*, int) { return SQLITE_OK; }
int CheckReservedLock(sqlite3_file*, int* reserved) {
  *reserved = 0;
  return SQLITE_OK;
}

int FileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int SectorSize(sqlite3_file*) { return kSectorSize; }
int DeviceCharacteristics(sqlite3_file*) { return SQLITE_IOCAP_IMMUTABLE; }

// Version 1: no shared memory (so no WAL index) and no memory mapping.
constexpr sqlite3_io_methods kDescriptorMethods = {
    .iVersion = 1,
    .xClose = Close,
    .xRead = Read,
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = Sync,
    .xFileSize = FileSize,
    .xLock = Lock,
    .xUnlock = Unlock,
    .xCheckReservedLock = CheckReservedLock,
    .xFileControl = FileControl,
    .xSectorSize = SectorSize,
    .xDeviceCharacteristics = DeviceCharacteristics,
    .xShmMap = nullptr,
    .xShmLock = nullptr,
    .xShmBarrier = nullptr,
    .xShmUnmap = nullptr,
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

sqlite3_vfs* Fallback(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// The descriptor the main database's URI names, duplicated for the file to
// own; none when the URI names none or it is no regular file.
UniqueFd DuplicateNamedDescriptor(sqlite3_filename name) {
  const sqlite3_int64 number = sqlite3_uri_int64(name, kDescriptorParameter, -1);
  if (number < 0 || number > INT_MAX) return UniqueFd{};
  UniqueFd own{::fcntl(static_cast<int>(number), F_DUPFD_CLOEXEC, 0)};
  struct stat info {};
  if (!own.Valid() || ::fstat(own.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return UniqueFd{};
  }
  return own;
}

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  file->pMethods = nullptr;
  // Nameless files are SQLite's private temporaries (sorting, temporary
  // tables): deleted as they are made, never a file someone else placed.
  if (name == nullptr) {
    sqlite3_vfs* fallback = Fallback(vfs);
    return fallback->xOpen(fallback, nullptr, file, flags, outFlags);
  }
  // Journals, WAL and super-journals are refused: only the main database,
  // read-only, is served.
  if ((flags & SQLITE_OPEN_MAIN_DB) == 0) return SQLITE_CANTOPEN;
  if ((flags & (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) != 0) return SQLITE_CANTOPEN;
  UniqueFd own = DuplicateNamedDescriptor(name);
  if (!own.Valid()) return SQLITE_CANTOPEN;
  std::construct_at(reinterpret_cast<DescriptorFile*>(file), &kDescriptorMethods, std::move(own));
  if (outFlags != nullptr) *outFlags = flags | SQLITE_OPEN_READONLY;
  return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char*, int) { return SQLITE_IOERR_DELETE; }

// Whatever SQLite asks about (a journal, a WAL, the directory) is not there.
int Access(sqlite3_vfs*, const char*, int, int* result) {
  *result = 0;
  return SQLITE_OK;
}

int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  const std::size_t length = std::strlen(name);
  if (size <= 0 || length >= static_cast<std::size_t>(size)) return SQLITE_CANTOPEN;
  std::memcpy(out, name, length + 1);
  return SQLITE_OK;
}

// No extension is ever loaded through this VFS.
void* DlOpen(sqlite3_vfs*, const char*) { return nullptr; }
void DlError(sqlite3_vfs*, int size, char* message) {
  if (size > 0) sqlite3_snprintf(size, message, "extensions are not loaded");
}
void (*DlSym(sqlite3_vfs*, void*, const char*))(void) { return nullptr; }
void DlClose(sqlite3_vfs*, void*) {}

int Randomness(sqlite3_vfs* vfs, int size, char* out) {
  return Fallback(vfs)->xRandomness(Fallback(vfs), size, out);
}
int Sleep(sqlite3_vfs* vfs, int microseconds) {
  return Fallback(vfs)->xSleep(Fallback(vfs), microseconds);
}
int CurrentTime(sqlite3_vfs* vfs, double* now) {
  return Fallback(vfs)->xCurrentTime(Fallback(vfs), now);
}
int GetLastError(sqlite3_vfs* vfs, int size, char* message) {
  return Fallback(vfs)->xGetLastError(Fallback(vfs), size, message);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
  sqlite3_vfs* fallback = Fallback(vfs);
  if (fallback->iVersion >= 2 && fallback->xCurrentTimeInt64 != nullptr) {
    return fallback->xCurrentTimeInt64(fallback, now);
  }
  double days = 0;
  const int rc = fallback->xCurrentTime(fallback, &days);
  *now = static_cast<sqlite3_int64>(days * 86400000.0);
  return rc;
}

sqlite3_vfs MakeVfs(sqlite3_vfs* fallback) {
  sqlite3_vfs vfs{};
  vfs.iVersion = 2;
  vfs.szOsFile = std::max(static_cast<int>(sizeof(DescriptorFile)), fallback->szOsFile);
  vfs.mxPathname = kMaxPathname;
  vfs.zName = kVfsName;
  vfs.pAppData = fallback;
  vfs.xOpen = Open;
  vfs.xDelete = Delete;
  vfs.xAccess = Access;
  vfs.xFullPathname = FullPathname;
  vfs.xDlOpen = DlOpen;
  vfs.xDlError = DlError;
  vfs.xDlSym = DlSym;
  vfs.xDlClose = DlClose;
  vfs.xRandomness = Randomness;
  vfs.xSleep = Sleep;
  vfs.xCurrentTime = CurrentTime;
  vfs.xGetLastError = GetLastError;
  vfs.xCurrentTimeInt64 = CurrentTimeInt64;
  return vfs;
}

// Registers the VFS beside SQLite's default one, which it borrows for
// temporary files, randomness and time.
bool Register() {
  sqlite3_vfs* fallback = sqlite3_vfs_find(nullptr);
  if (fallback == nullptr) return false;
  static sqlite3_vfs vfs = MakeVfs(fallback);
  return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
}

}  // namespace

const char* DescriptorVfsName() {
  // Initialized on the first call, exactly once even when several threads
  // make it together.
  static const bool registered = Register();
  return registered ? kVfsName : nullptr;
}

std::string DescriptorDatabaseUri(int fd) {
  return std::string("file:") + kDatabaseName + "?" + kDescriptorParameter + "=" +
         std::to_string(fd) + "&immutable=1";
}

}  // namespace providerhelper
