// Whole-file reading and writing: content of any length, in both directions, and the system's
// error numbers; only files are read, nothing is waited for, and reading is bounded.
#include "platform/linereader.h"
#include "platform/system.h"
#include "platform/tests/namedpipe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::filesystem::path TempFile(const char* name) {
    return std::filesystem::temp_directory_path() /
           (std::string(name) + "-" + std::to_string(::getpid()));
}

} // namespace

TEST(WholeFile, ContentLongerThanOneReadComesBackWhole) {
    const std::filesystem::path path = TempFile("tavrissel-wholefile");
    std::string data;
    for (int i = 0; i < 200000; ++i)
        data += static_cast<char>(i * 7);
    ASSERT_EQ(platform::WriteWholeFile(path.string(), data), 0);
    std::string back = "alt";
    ASSERT_EQ(platform::ReadWholeFile(path.string(), back), 0);
    EXPECT_EQ(back, data);
    // a shorter write leaves nothing of the longer one behind
    ASSERT_EQ(platform::WriteWholeFile(path.string(), "kurz"), 0);
    ASSERT_EQ(platform::ReadWholeFile(path.string(), back), 0);
    EXPECT_EQ(back, "kurz");
    std::filesystem::remove(path);
}

TEST(WholeFile, FailuresGiveTheSystemErrorNumber) {
    std::string content;
    EXPECT_EQ(platform::ReadWholeFile(TempFile("tavrissel-fehlt").string(), content), ENOENT);
    const std::string folder = std::filesystem::temp_directory_path().string();
    EXPECT_EQ(platform::ReadWholeFile(folder, content), EISDIR);
    EXPECT_EQ(platform::WriteWholeFile(folder, "x"), EISDIR);
    // an open file that cannot be written
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_EQ(platform::WriteAll(ends[0], "x"), EBADF);
    ::close(ends[0]);
    ::close(ends[1]);
}

namespace {

// The answer of read, or -1 when it did not come within a second (the read is left behind).
template <class Read> int AnswerWithinASecond(Read read) {
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> future = answer->get_future();
    std::thread([answer, read] { answer->set_value(read()); }).detach();
    return future.wait_for(std::chrono::seconds(1)) == std::future_status::ready ? future.get()
                                                                                 : -1;
}

} // namespace

TEST(WholeFile, OnlyAFileIsReadAndNothingIsWaitedFor) {
    const std::string pipe = TempFile("tavrissel-pipe").string();
    ASSERT_TRUE(MakeNamedPipe(pipe));
    TPipeRescue rescue(pipe);
    // a bound, so that a reader that takes the device for a file stops all the same
    for (const std::string& path : {pipe, std::string("/dev/zero")})
        EXPECT_EQ(AnswerWithinASecond([path] {
                      std::string content;
                      return platform::ReadWholeFile(path, content, 1 << 20);
                  }),
                  platform::NotAFileError)
            << path;
    ::unlink(pipe.c_str());

    // a file read to its bound, and refused beyond it
    const std::string path = TempFile("tavrissel-bound").string();
    ASSERT_EQ(platform::WriteWholeFile(path, "0123456789"), 0);
    std::string content;
    EXPECT_EQ(platform::ReadWholeFile(path, content, 10), 0);
    EXPECT_EQ(content, "0123456789");
    EXPECT_EQ(platform::ReadWholeFile(path, content, 9), EFBIG);
    EXPECT_EQ(content, "");
    std::filesystem::remove(path);
}

TEST(LineReader, ALineIsCutAsItIsReadAndTheNextStaysWhole) {
    const std::string path = TempFile("tavrissel-lines").string();
    const std::string text = std::string(1 << 20, 'x') + "\r\nzwei\rdrei\r\n\nvier\r";
    ASSERT_EQ(platform::WriteWholeFile(path, text), 0);
    using Ends = platform::TLineReader::Ends;
    for (const Ends ends : {Ends::CRorLF, Ends::LF}) {
        platform::TReadFile file;
        ASSERT_EQ(file.Open(path), 0);
        platform::TLineReader reader(file.Fd(), 100, ends);
        std::string line;
        bool cut = false;
        ASSERT_TRUE(reader.Next(line, cut));
        EXPECT_EQ(line, std::string(100, 'x'));
        EXPECT_TRUE(cut);
        // the rest of the line was skipped, never held
        EXPECT_LT(line.capacity(), 1000u);
        std::vector<std::string> rest;
        while (reader.Next(line, cut)) {
            EXPECT_FALSE(cut);
            rest.push_back(line);
        }
        EXPECT_EQ(reader.Error(), 0);
        if (ends == Ends::CRorLF)
            EXPECT_EQ(rest, (std::vector<std::string>{"zwei", "drei", "", "vier"}));
        else
            EXPECT_EQ(rest, (std::vector<std::string>{"zwei\rdrei", "", "vier"}));
    }
    std::filesystem::remove(path);
}
