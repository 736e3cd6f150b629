#pragma once
// A SQLite file layer over the real one for fault tests. It numbers the operations that change a file on
// disk (xWrite, xTruncate and xSync, on the database, its write-ahead log and any other file SQLite opens)
// and, when armed, kills the process just before operation N or fails operation N and every later one,
// as a full disk or a failing drive would. It also counts SQLite's sleeps, which happen only while a
// connection waits for another one's lock. Installed once as the default layer of the test program.
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace rumble::testing {

class FaultVfs {
 public:
  struct Plan {
    int killAt = 0;    // SIGKILL just before change N (1-based); 0: never
    int failFrom = 0;  // change N and every later one fail; 0: never
    int failCode = SQLITE_FULL;
  };

  // Registers the layer as SQLite's default (once) and returns it, disarmed.
  static FaultVfs& install() {
    static FaultVfs vfs;
    return vfs;
  }
  void arm(Plan plan) {
    plan_ = plan;
    changes_ = 0;
    sleeps_ = 0;
    armed_ = true;
  }
  void disarm() { armed_ = false; }
  // Changes counted since the last arm().
  int changes() const { return changes_; }
  // Times SQLite slept since the last arm(): it sleeps only while it waits for another connection's lock.
  int sleeps() const { return sleeps_; }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;  // lives right after this struct, in the same block SQLite gave us
  };

  FaultVfs() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "rumble-fault";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &FaultVfs::open;
    vfs_.xSleep = [](sqlite3_vfs* v, int micros) {
      auto& me = *static_cast<FaultVfs*>(v->pAppData);
      if (me.armed_) ++me.sleeps_;
      return me.real_->xSleep(me.real_, micros);
    };
    methods_ = {};
    methods_.iVersion = 3;
    methods_.xClose = [](sqlite3_file* f) {
      int rc = real(f)->pMethods->xClose(real(f));
      f->pMethods = nullptr;
      return rc;
    };
    methods_.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
      return real(f)->pMethods->xRead(real(f), p, n, o);
    };
    methods_.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
      if (int rc = self().change(self().plan_.failCode)) return rc;
      return real(f)->pMethods->xWrite(real(f), p, n, o);
    };
    methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
      if (int rc = self().change(SQLITE_IOERR_TRUNCATE)) return rc;
      return real(f)->pMethods->xTruncate(real(f), size);
    };
    methods_.xSync = [](sqlite3_file* f, int flags) {
      if (int rc = self().change(SQLITE_IOERR_FSYNC)) return rc;
      return real(f)->pMethods->xSync(real(f), flags);
    };
    methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
      return real(f)->pMethods->xFileSize(real(f), size);
    };
    methods_.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
    methods_.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
    methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return real(f)->pMethods->xCheckReservedLock(real(f), out);
    };
    methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return real(f)->pMethods->xFileControl(real(f), op, arg);
    };
    methods_.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
      return real(f)->pMethods->xDeviceCharacteristics(real(f));
    };
    methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
    };
    methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
      return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    };
    methods_.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
    methods_.xShmUnmap = [](sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); };
    methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
      return real(f)->pMethods->xFetch(real(f), o, n, out);
    };
    methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
      return real(f)->pMethods->xUnfetch(real(f), o, p);
    };
    sqlite3_vfs_register(&vfs_, 1);
  }

  static FaultVfs& self() { return install(); }
  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  // Counts one change; non-zero: the code it fails with.
  int change(int failCode) {
    if (!armed_) return SQLITE_OK;
    const int n = ++changes_;
    if (plan_.killAt != 0 && n >= plan_.killAt) ::kill(::getpid(), SIGKILL);
    if (plan_.failFrom != 0 && n >= plan_.failFrom) return failCode;
    return SQLITE_OK;
  }

  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto& me = *static_cast<FaultVfs*>(vfs->pAppData);
    auto* f = reinterpret_cast<File*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    std::memset(f->real, 0, static_cast<std::size_t>(me.real_->szOsFile));
    int rc = me.real_->xOpen(me.real_, name, f->real, flags, outFlags);
    file->pMethods = f->real->pMethods ? &me.methods_ : nullptr;
    return rc;
  }

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  Plan plan_;
  std::atomic<int> changes_{0};
  std::atomic<int> sleeps_{0};
  std::atomic<bool> armed_{false};
};

}  // namespace rumble::testing
