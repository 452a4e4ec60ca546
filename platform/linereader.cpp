/*
 * Reads lines from a file descriptor through a fixed buffer and cuts each line at maxLength,
 * reporting the cut. Next ends a line at LF or CRLF, and with Ends::CRorLF also at a lone CR. Fill
 * refills the buffer and records end of file or a read error, after which no more lines come.
 */
#include "platform/linereader.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

TLineReader::TLineReader(int fd, size_t maxLength, Ends ends)
    : fd_(fd), maxLength_(maxLength), ends_(ends) {}

bool TLineReader::Fill() {
    // Once end of file or an error is recorded, Fill never reads again.
    if (atEnd_ || error_)
        return false;
    while (true) {
        const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error_ = errno;
            return false;
        }
        if (n == 0) {
            atEnd_ = true;
            return false;
        }
        pos_ = 0;
        end_ = static_cast<size_t>(n);
        return true;
    }
}

void TLineReader::Take(const char* bytes, size_t count, std::string& line, bool& cut) const {
    // A line never grows past maxLength_: with a limit of 256, a 300-byte line keeps 256 bytes and
    // sets cut, while the rest is still consumed.
    const size_t room = maxLength_ - line.size();
    if (count > room) {
        count = room;
        cut = true;
    }
    line.append(bytes, count);
}

bool TLineReader::Next(std::string& line, bool& cut) {
    line.clear();
    cut = false;
    bool any = false; // a byte of this line, its end included, was read
    while (pos_ < end_ || Fill()) {
        // A LF right after a CR, even at the start of a new buffer, belongs to that CR, so
        // "a\r\nb" gives two lines.
        if (skipLF_) {
            skipLF_ = false;
            if (buffer_[pos_] == '\n') {
                ++pos_;
                continue;
            }
        }
        size_t stop = pos_;
        while (stop < end_ && buffer_[stop] != '\n' && buffer_[stop] != '\r')
            ++stop;
        if (stop > pos_) {
            any = true;
            if (pendingCR_) {
                Take("\r", 1, line, cut);
                pendingCR_ = false;
            }
            Take(buffer_ + pos_, stop - pos_, line, cut);
            pos_ = stop;
        }
        // The buffer ran out in the middle of a line; refill it and go on with the same line.
        if (pos_ == end_)
            continue;
        const char end = buffer_[pos_++];
        any = true;
        if (end == '\n') {
            pendingCR_ = false;
            return true;
        }
        if (ends_ == Ends::CRorLF) {
            skipLF_ = true;
            return true;
        }
        if (pendingCR_) // the earlier of two CRs is text
            Take("\r", 1, line, cut);
        pendingCR_ = true;
    }
    // a CR at the very end of the file ends the last line
    pendingCR_ = false;
    // At end of file with no byte read, no line is returned, so a final LF gives no empty extra
    // line; after a read error the result is false.
    return any && !error_;
}

} // namespace platform
