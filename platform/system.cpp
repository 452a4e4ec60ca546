/*
 * Implements the system services of system.h on POSIX: the executable's path from /proc/self/exe,
 * steady-clock milliseconds, German texts for errno values, and whole-file reading and writing.
 * Reading runs from OpenFileForReading through ReadAll. TReadFile closes the descriptor on every
 * path, and ReadWholeFile joins the two and empties the content on any error. Every failure comes
 * back as an errno number, or NotAFileError, and 0 means success; nothing here throws.
 */
#include "platform/system.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform {

std::string ProgramFilePath() {
    char buffer[4096];
    // readlink writes no terminating NUL, so the string is built from the returned length; a
    // failure (-1) gives an empty path.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}

std::string ProgramDirectory() {
    std::string path = ProgramFilePath();
    auto slash = path.rfind('/');
    // An empty path from a failed readlink has no slash and gives "./"; "/usr/bin/app" gives
    // "/usr/bin/", keeping the slash.
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

uint64_t MillisecondClock() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t TickCount() {
    // Only the low 32 bits are kept, so the count wraps to 0 after 2^32 ms, about 49.7 days.
    return static_cast<uint32_t>(MillisecondClock());
}

void SleepMilliseconds(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string SystemErrorText(int code) {
    switch (code) {
    case EACCES:
    case EPERM:
        return "Zugriff verweigert";
    case ENOENT:
        return "Datei oder Verzeichnis nicht gefunden";
    case ENOTDIR:
        return "Pfad nicht gefunden";
    case EISDIR:
        return "Der Name bezeichnet ein Verzeichnis";
    case EEXIST:
        return "Die Datei ist bereits vorhanden";
    case ENOTEMPTY:
        return "Das Verzeichnis ist nicht leer";
    case EROFS:
        return "Der Datenträger ist schreibgeschützt";
    case ENOSPC:
    case EDQUOT:
        return "Nicht genügend Speicherplatz auf dem Datenträger";
    case EFBIG:
        return "Die Datei ist zu groß";
    case ENAMETOOLONG:
        return "Der Dateiname ist zu lang";
    case ELOOP:
        return "Zu viele symbolische Verknüpfungen";
    case EXDEV:
        return "Die Datei kann nicht auf einen anderen Datenträger verschoben werden";
    case ETXTBSY:
    case EBUSY:
        return "Die Datei oder das Gerät wird von einem anderen Prozess verwendet";
    case EMFILE:
    case ENFILE:
        return "Zu viele geöffnete Dateien";
    case ENOMEM:
        return "Nicht genügend Arbeitsspeicher";
    case EIO:
        return "E/A-Fehler";
    case ENXIO:
    case ENODEV:
        return "Das Gerät ist nicht vorhanden";
    case ENOTTY:
        return "Das Gerät ist dafür nicht geeignet";
    case EBADF:
        return "Ungültiges Handle";
    case EINVAL:
        return "Ungültiger Parameter";
    case EAGAIN:
        return "Die Ressource ist vorübergehend nicht verfügbar";
    case EINTR:
        return "Der Vorgang wurde unterbrochen";
    case ETIMEDOUT:
        return "Zeitüberschreitung";
    case NotAFileError:
        return "Der Name bezeichnet keine Datei (eine Pipe, ein Gerät oder ein Socket)";
    case 0:
        return "Kein Fehler";
    default:
        return "Systemfehler " + std::to_string(code);
    }
}

int WriteAccessError(const std::string& path) {
    // The effective ids, as an open for writing would use them (plain access() takes the
    // real ones).
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int ReadAll(int fd, std::string& content, size_t bound) {
    char buffer[65536];
    // one byte beyond the bound tells that the file holds more
    size_t left = bound == Unbounded ? Unbounded : bound + 1;
    while (left > 0) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, left));
        // A read broken by a signal is tried again rather than reported.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        content.append(buffer, static_cast<size_t>(n));
        if (bound != Unbounded)
            left -= static_cast<size_t>(n);
    }
    return EFBIG;
}

int WriteAll(int fd, std::string_view data, size_t* written) {
    size_t local = 0;
    // done refers to the caller's counter when one is given, so progress made before an error is
    // still reported.
    size_t& done = written ? *written : local;
    done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // A short write only advances done; the rest goes in the next round.
        done += static_cast<size_t>(n);
    }
    return 0;
}

namespace {

// 0 for a regular file, else why it is none to read.
int NoFileToRead(const struct stat& status) {
    if (S_ISREG(status.st_mode))
        return 0;
    // A regular file gives 0, a directory EISDIR, and anything else NotAFileError.
    return S_ISDIR(status.st_mode) ? EISDIR : NotAFileError;
}

} // namespace

int OpenFileForReading(const std::string& path, int& fd) {
    fd = -1;
    struct stat status {};
    // By its name first: a pipe, a device or a socket is not opened at all.
    if (::stat(path.c_str(), &status) != 0)
        return errno;
    if (const int error = NoFileToRead(status))
        return error;
    // An open that cannot wait (a pipe swapped in meanwhile would wait for a writer), and that
    // cannot make a terminal the program's own.
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0)
        return errno;
    int error = ::fstat(opened, &status) == 0 ? NoFileToRead(status) : errno;
    if (!error) {
        // O_NONBLOCK only guarded the open; it is cleared so that later reads block as usual.
        const int flags = ::fcntl(opened, F_GETFL);
        if (flags < 0 || ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != 0)
            error = errno;
    }
    if (error) {
        ::close(opened);
        return error;
    }
    fd = opened;
    return 0;
}

TReadFile::~TReadFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

int TReadFile::Open(const std::string& path) {
    // Opening again first closes the file held, and fd_ reads -1 before that close.
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    return OpenFileForReading(path, fd_);
}

int ReadWholeFile(const std::string& path, std::string& content, size_t bound) {
    content.clear();
    TReadFile file;
    int error = file.Open(path);
    if (!error)
        error = ReadAll(file.Fd(), content, bound);
    // ReadAll may leave part of the file in content, for example with EFBIG; clearing it means
    // callers see either the whole file or nothing.
    if (error)
        content.clear();
    return error;
}

int WriteWholeFile(const std::string& path, std::string_view data) {
    // The mode 0666 is narrowed by the umask, and O_TRUNC empties an existing file before any byte
    // is written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    if (const int error = WriteAll(fd, data)) {
        ::close(fd);
        return error;
    }
    // The close is checked too, since it can report a write error of its own.
    return ::close(fd) == 0 ? 0 : errno;
}

} // namespace platform
