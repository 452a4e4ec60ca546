// Stands in front of the system's fsync and open for a test program: a flush can be made to
// fail, and the mode a file has when it is created is recorded. Everything else goes on to the
// system. The code under test is linked into the test program, whose own definitions come
// first; include this in one source file of a test program only.
#pragma once

#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace seam {

// So many of the next flushes fail as a disk that fails does (EIO).
inline int failingSyncs = 0;
// While record is set, the last file created through open and its mode right after.
struct TCreated {
    bool record = false;
    std::string path;
    mode_t mode = 0;
};
inline TCreated created;

// A flush that fails while the guard lives (and the put-back's own flush, with count 2).
class TFailingSync {
public:
    explicit TFailingSync(int count = 1) { failingSyncs = count; }
    ~TFailingSync() { failingSyncs = 0; }
    TFailingSync(const TFailingSync&) = delete;
    TFailingSync& operator=(const TFailingSync&) = delete;
};

// A modification time long past for the file at path, to tell whether a save stamped it.
inline constexpr time_t PastTime = 1000000000;
inline bool SetPastTime(const char* path) {
    const struct timespec times[2] = {{PastTime, 0}, {PastTime, 0}};
    return ::utimensat(AT_FDCWD, path, times, 0) == 0;
}
inline bool HasPastTime(const char* path) {
    struct stat status {};
    return ::stat(path, &status) == 0 && status.st_mtim.tv_sec == PastTime &&
           status.st_mtim.tv_nsec == 0;
}

template <class Function> Function* Next(const char* name) {
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

} // namespace seam

extern "C" int fsync(int fd) {
    if (seam::failingSyncs > 0) {
        --seam::failingSyncs;
        errno = EIO;
        return -1;
    }
    static const auto next = seam::Next<int(int)>("fsync");
    return next(fd);
}

extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    static const auto next = seam::Next<int(const char*, int, ...)>("open");
    const int fd = next(path, flags, mode);
    struct stat status {};
    if (fd >= 0 && (flags & O_CREAT) && seam::created.record && ::fstat(fd, &status) == 0) {
        seam::created.path = path;
        seam::created.mode = status.st_mode & 07777;
    }
    return fd;
}
