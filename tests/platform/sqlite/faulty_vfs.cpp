#include "platform/sqlite/faulty_vfs.h"

#include <chrono>
#include <thread>

namespace test {

namespace {

FaultyVfs* gFaults = nullptr;

// The file as the real layer opened it follows this header in the same block.
struct File {
  // Must stay the first member: SQLite handles the block as a sqlite3_file, and Of casts it
  // straight back.
  sqlite3_file base;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  // Checked before readOnly, so with both flags set a write reports a full disk.
  if (gFaults->failWrites) return SQLITE_FULL;
  if (gFaults->readOnly) return SQLITE_READONLY;
  return Of(f)->real()->pMethods->xWrite(Of(f)->real(), data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (gFaults->failWrites) return SQLITE_FULL;
  return Of(f)->real()->pMethods->xTruncate(Of(f)->real(), size);
}

int Sync(sqlite3_file* f, int flags) {
  if (gFaults->holdSyncs) {
    ++gFaults->syncsHeld;
    while (gFaults->holdSyncs) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --gFaults->syncsHeld;
  }
  if (gFaults->failSyncs) return SQLITE_IOERR_FSYNC;
  return Of(f)->real()->pMethods->xSync(Of(f)->real(), flags);
}

const sqlite3_io_methods kMethods = {
    .iVersion = 2,
    .xClose =
        [](sqlite3_file* f) {
          return Of(f)->real()->pMethods ? Of(f)->real()->pMethods->xClose(Of(f)->real()) : SQLITE_OK;
        },
    .xRead = [](sqlite3_file* f, void* d, int n,
                sqlite3_int64 o) { return Of(f)->real()->pMethods->xRead(Of(f)->real(), d, n, o); },
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = Sync,
    .xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return Of(f)->real()->pMethods->xFileSize(Of(f)->real(), s); },
    .xLock = [](sqlite3_file* f, int l) { return Of(f)->real()->pMethods->xLock(Of(f)->real(), l); },
    .xUnlock = [](sqlite3_file* f, int l) { return Of(f)->real()->pMethods->xUnlock(Of(f)->real(), l); },
    .xCheckReservedLock = [](sqlite3_file* f,
                             int* r) { return Of(f)->real()->pMethods->xCheckReservedLock(Of(f)->real(), r); },
    .xFileControl = [](sqlite3_file* f, int op,
                       void* a) { return Of(f)->real()->pMethods->xFileControl(Of(f)->real(), op, a); },
    .xSectorSize = [](sqlite3_file* f) { return Of(f)->real()->pMethods->xSectorSize(Of(f)->real()); },
    .xDeviceCharacteristics =
        [](sqlite3_file* f) { return Of(f)->real()->pMethods->xDeviceCharacteristics(Of(f)->real()); },
    .xShmMap =
        [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
          if (gFaults->readOnly) return SQLITE_READONLY_CANTINIT;
          return Of(f)->real()->pMethods->xShmMap(Of(f)->real(), page, size, extend, out);
        },
    .xShmLock = [](sqlite3_file* f, int o, int n,
                   int fl) { return Of(f)->real()->pMethods->xShmLock(Of(f)->real(), o, n, fl); },
    .xShmBarrier = [](sqlite3_file* f) { Of(f)->real()->pMethods->xShmBarrier(Of(f)->real()); },
    .xShmUnmap = [](sqlite3_file* f, int d) { return Of(f)->real()->pMethods->xShmUnmap(Of(f)->real(), d); },
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

}  // namespace

FaultyVfs::FaultyVfs() {
  real_ = sqlite3_vfs_find(nullptr);
  vfs_ = *real_;
  vfs_.zName = "faulty";
  // SQLite allocates this many bytes per file, so it must cover the header and the real file
  // behind it.
  vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
  vfs_.pAppData = real_;
  vfs_.xOpen = [](sqlite3_vfs* self, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* real = static_cast<sqlite3_vfs*>(self->pAppData);
    if (gFaults->readOnly) {
      // Journals, WAL and temporary files are refused; only the main database opens, with its
      // write and create flags swapped for read-only.
      if (!(flags & SQLITE_OPEN_MAIN_DB)) return SQLITE_CANTOPEN;
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    File* file = Of(f);
    // SQLite closes a file whose methods are set even when opening failed, so they start out null.
    file->base.pMethods = nullptr;
    int rc = real->xOpen(real, name, file->real(), flags, outFlags);
    // A failed open that still set the real methods needs closing too, so it also gets the table.
    if (rc == SQLITE_OK || file->real()->pMethods) file->base.pMethods = &kMethods;
    // Tells SQLite that the file was opened read-only, not as it asked.
    if (rc == SQLITE_OK && gFaults->readOnly && outFlags) *outFlags = flags;
    return rc;
  };
  vfs_.xDelete = [](sqlite3_vfs* self, const char* name, int sync) {
    auto* real = static_cast<sqlite3_vfs*>(self->pAppData);
    if (gFaults->readOnly) return SQLITE_IOERR_DELETE;
    return real->xDelete(real, name, sync);
  };
  vfs_.xAccess = [](sqlite3_vfs* self, const char* name, int what, int* out) {
    auto* real = static_cast<sqlite3_vfs*>(self->pAppData);
    int rc = real->xAccess(real, name, what, out);
    // Only the question about write access is changed; whether a file exists is answered
    // truthfully.
    if (rc == SQLITE_OK && what == SQLITE_ACCESS_READWRITE && gFaults->readOnly) *out = 0;
    return rc;
  };
  // Set before registering, since the callbacks read it without a null check.
  gFaults = this;
  sqlite3_vfs_register(&vfs_, 1);
}

FaultyVfs::~FaultyVfs() {
  sqlite3_vfs_unregister(&vfs_);
  gFaults = nullptr;
}

}  // namespace test
