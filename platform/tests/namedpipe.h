// A named pipe for a test, and a guard that frees a reader waiting at it: a reader that waits for
// a writer then reads one line and its test fails, instead of hanging the test program.
#pragma once

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Makes a named pipe at path; false when it cannot be made.
inline bool MakeNamedPipe(const std::string& path) {
    ::unlink(path.c_str());
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// While it lives, a reader that opens the pipe at path and waits there is given "x\n" and the
// end of the data. A reader that never waits is never written to.
class TPipeRescue {
public:
    explicit TPipeRescue(std::string path)
        : path_(std::move(path)), thread_([this] {
              while (!stop_) {
                  // opens only while a reader has the pipe open
                  const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      [[maybe_unused]] const ssize_t n = ::write(fd, "x\n", 2);
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~TPipeRescue() {
        stop_ = true;
        thread_.join();
    }
    TPipeRescue(const TPipeRescue&) = delete;
    TPipeRescue& operator=(const TPipeRescue&) = delete;

private:
    std::string path_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
