// Small system services: program directory, clocks, sleep, system error texts, the write-access
// test, and whole-file reading and writing (only regular files are read, and no open waits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Directory of the running executable, ending in "/".
std::string ProgramDirectory();
// Full path of the running executable.
std::string ProgramFilePath();
// Milliseconds since an arbitrary start, wrapping like the Win32 tick count.
uint32_t TickCount();
// Monotonic milliseconds with no wrap.
uint64_t MillisecondClock();
void SleepMilliseconds(uint32_t milliseconds);

// The German text of a system error number (errno), UTF-8, as both programs show it;
// "Systemfehler n" for a number without one.
std::string SystemErrorText(int code);
// 0 when this process may write the existing file at path, by the system's own test with
// its effective ids; else the reason (EACCES, EROFS, ENOENT, ...).
int WriteAccessError(const std::string& path);
// The error a reader is given for a name that is no file to read: a named pipe, a device or a
// socket (a directory gives EISDIR). No system error number has this value.
inline constexpr int NotAFileError = 100001;
// No bound on what is read.
inline constexpr size_t Unbounded = SIZE_MAX;

// Opens the file at path for reading without ever waiting: only a regular file is opened. A
// named pipe, a device or a socket gives NotAFileError at once (it is not even opened: an open
// could wait for a writer or act on the device), a directory EISDIR; the name is checked again on
// the opened descriptor, so that one swapped meanwhile is refused as well. fd (blocking reads,
// close-on-exec) is the caller's to close. 0, or the error.
int OpenFileForReading(const std::string& path, int& fd);
// A file opened by OpenFileForReading, closed when this goes.
class TReadFile {
public:
    TReadFile() = default;
    ~TReadFile();
    TReadFile(const TReadFile&) = delete;
    TReadFile& operator=(const TReadFile&) = delete;
    // 0, or the error of OpenFileForReading.
    int Open(const std::string& path);
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};
// Reads the open file fd to its end, appending to content; 0, or the system error number. With a
// bound, at most bound + 1 bytes are read and EFBIG is the answer when more than bound came (what
// was read is then in content): the bound holds whatever the file's size said.
int ReadAll(int fd, std::string& content, size_t bound = Unbounded);
// Writes all of data to the open file fd; 0, or the system error number. written, when
// given, is told how far it got.
int WriteAll(int fd, std::string_view data, size_t* written = nullptr);
// The whole file at path into content, opened by OpenFileForReading: 0, NotAFileError, EFBIG when
// the file holds more than bound bytes (content is then empty), or the system error number.
int ReadWholeFile(const std::string& path, std::string& content, size_t bound = Unbounded);
// data as the whole file at path (created or emptied first); 0, or the system error number.
int WriteWholeFile(const std::string& path, std::string_view data);

} // namespace platform
