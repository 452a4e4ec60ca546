// Reading a text file line by line with a bound on each line: the part of a line beyond the
// bound is skipped while it is read, never held, so that a file without line ends takes no more
// memory than one line's bound.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

class TLineReader {
public:
    // How a line ends: a LF (a CR right before it is part of the end), or also a lone CR.
    enum class Ends { LF, CRorLF };

    // Reads the open file fd (not taken over: the caller closes it), lines of at most maxLength
    // bytes.
    TLineReader(int fd, size_t maxLength, Ends ends);
    TLineReader(const TLineReader&) = delete;
    TLineReader& operator=(const TLineReader&) = delete;

    // The next line, without its end, into line; cut tells whether bytes of it were skipped.
    // False at the end of the file (bytes behind the last line end are a line of their own), or
    // when a read failed (Error()).
    bool Next(std::string& line, bool& cut);
    // 0, or the system error number of the read that failed.
    int Error() const { return error_; }

private:
    bool Fill();
    void Take(const char* bytes, size_t count, std::string& line, bool& cut) const;

    int fd_;
    size_t maxLength_;
    Ends ends_;
    int error_ = 0;
    bool atEnd_ = false;
    bool skipLF_ = false;    // a CR ended the last line: a LF right behind it belongs to it
    bool pendingCR_ = false; // Ends::LF: a CR that may be the start of a CR LF
    size_t pos_ = 0, end_ = 0;
    char buffer_[32768];
};

} // namespace platform
