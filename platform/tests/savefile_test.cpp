// Saving a whole file where the folder takes no new files, the backup cannot be made, the
// disk fills up or fails at the flush: what is saved, what is blamed, and what the file on the
// disk holds after.
#include "platform/qt/failure.h"
#include "platform/savefile.h"
#include "platform/system.h"
#include "platform/tests/fileseam.h"
#include "platform/tests/sizelimit.h"
#include "platform/tests/writeprotect.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Ends a test that needs a folder or file this process may not write where there is none; at
// the end of a test that left out only its steps that need one, it tells they were left out.
#define SKIP_WITHOUT_WRITE_PROTECTION()                                                            \
    if (const std::string why = WriteProtectionUnavailable(); !why.empty())                        \
    GTEST_SKIP() << why

namespace {

class SaveFile : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string File(const char* name, const std::string& content) const {
        const std::string path = (folder_ / name).string();
        EXPECT_EQ(platform::WriteWholeFile(path, content), 0);
        return path;
    }
    static std::string Content(const std::string& path) {
        std::string content;
        return platform::ReadWholeFile(path, content) == 0 ? content : "<unreadable>";
    }
    size_t Entries() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }

    const fs::path folder_ =
        fs::temp_directory_path() / ("tavrissel-savefile-" + std::to_string(::getpid()));
};

struct stat Status(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status;
}

ino_t Inode(const std::string& path) {
    return Status(path).st_ino;
}

} // namespace

TEST_F(SaveFile, AFolderThatTakesNoNewFilesGetsTheFileWrittenInPlace) {
    SKIP_WITHOUT_WRITE_PROTECTION();
    const std::string path = File("doc.txt", "the old content, longer than the new");
    const ino_t inode = Inode(path);
    {
        TClosedFolder closed(path);
        EXPECT_FALSE(platform::SaveWholeFile(path, "neu"));
    }
    EXPECT_EQ(Content(path), "neu");
    EXPECT_EQ(Inode(path), inode);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(SaveFile, AFailureNamesTheFolderOrTheFileThatRefused) {
    SKIP_WITHOUT_WRITE_PROTECTION();
    const std::string fresh = (folder_ / "new.txt").string();
    {
        TClosedFolder closed(fresh);
        const platform::SaveFailure failure = platform::SaveWholeFile(fresh, "x");
        EXPECT_EQ(failure.error, EACCES);
        EXPECT_EQ(failure.path, folder_.string());
    }
    EXPECT_FALSE(fs::exists(fresh));

    const std::string path = File("fest.txt", "alt");
    {
        TWriteProtected protect(path);
        const platform::SaveFailure failure = platform::SaveWholeFile(path, "neu");
        EXPECT_EQ(failure.error, EACCES);
        EXPECT_EQ(failure.path, path);
    }
    EXPECT_EQ(Content(path), "alt");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(SaveFile, ABackupTheFolderRefusesLeavesTheFileSaved) {
    const std::string path = File("PROG.BAS", "alt");
    platform::SaveFailure backup;
    if (WriteProtectionUnavailable().empty()) {
        {
            TClosedFolder closed(path);
            EXPECT_FALSE(platform::SaveWholeFile(path, "neu", "BAK", &backup));
        }
        EXPECT_EQ(Content(path), "neu");
        EXPECT_EQ(backup.error, EACCES);
        EXPECT_EQ(backup.path, folder_.string());
        EXPECT_FALSE(fs::exists(folder_ / "PROG.BAK"));
    }
    // a folder in the backup's place refuses it as well
    fs::create_directories(folder_ / "PROG.BAK" / "voll");
    EXPECT_FALSE(platform::SaveWholeFile(path, "neuer", "BAK", &backup));
    EXPECT_EQ(Content(path), "neuer");
    EXPECT_NE(backup.error, 0);
    EXPECT_EQ(backup.path, (folder_ / "PROG.BAK").string());
    EXPECT_EQ(Entries(), 2u);
    SKIP_WITHOUT_WRITE_PROTECTION();
}

TEST_F(SaveFile, ADiskFillingUpLeavesTheFileAsItWas) {
    // A size limit stands in for a full disk. The new text does not fit: in a writable folder
    // the temporary file stops; in a closed one the room is not there (a small file), or the
    // write stops part way over a large file and its old bytes go back.
    const std::string small(100, 'a'), large(6000, 'b'), text(5500, 'n');
    const std::string files[] = {File("klein.txt", small), File("gross.txt", large)};
    for (const bool closedFolder : {false, true})
        for (const std::string& path : files) {
            if (closedFolder && !WriteProtectionUnavailable().empty())
                continue;
            std::optional<TClosedFolder> closed;
            if (closedFolder)
                closed.emplace(path);
            TSizeLimit limit(5000);
            const platform::SaveFailure failure = platform::SaveWholeFile(path, text);
            EXPECT_EQ(failure.error, EFBIG) << path << " " << closedFolder;
            EXPECT_EQ(failure.path, path);
            EXPECT_EQ(failure.left, platform::SaveLeft::Unchanged) << path << " " << closedFolder;
        }
    EXPECT_TRUE(Content(files[0]) == small); // no pages of differing bytes when it fails
    EXPECT_TRUE(Content(files[1]) == large);
    EXPECT_EQ(Entries(), 2u);
    SKIP_WITHOUT_WRITE_PROTECTION();
}

TEST_F(SaveFile, AFailedFlushInPlacePutsAllOfTheOldContentBackWithItsTime) {
    SKIP_WITHOUT_WRITE_PROTECTION();
    std::string old;
    for (int line = 1; line <= 600; ++line)
        old += "Zeile " + std::to_string(line) + "\n";
    const std::string path = File("doc.txt", old);
    ASSERT_TRUE(seam::SetPastTime(path.c_str()));
    for (const std::string& text : {std::string(100, 'k'), std::string(20000, 'l')}) {
        platform::SaveFailure failure;
        {
            TClosedFolder closed(path);
            seam::TFailingSync failing;
            failure = platform::SaveWholeFile(path, text);
        }
        EXPECT_EQ(failure.error, EIO);
        EXPECT_EQ(failure.path, path);
        EXPECT_EQ(failure.left, platform::SaveLeft::Unchanged) << text.size();
        EXPECT_TRUE(Content(path) == old) << text.size();
        EXPECT_TRUE(seam::HasPastTime(path.c_str())) << text.size();
    }
    // a put-back whose own flush fails as well is not known to be on the disk: the file may be
    // damaged, and the box says just that
    platform::SaveFailure failure;
    {
        TClosedFolder closed(path);
        seam::TFailingSync failing(2);
        failure = platform::SaveWholeFile(path, "neu");
    }
    EXPECT_EQ(failure.left, platform::SaveLeft::Unconfirmed);
    EXPECT_TRUE(Content(path) == old);
    const QString text = SaveFailureText(failure);
    EXPECT_TRUE(text.contains(QString::fromUtf8("ist möglicherweise beschädigt")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8("ist beschädigt"))) << text.toStdString();
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(SaveFile, AFailedFlushOfTheNewFileLeavesTheOldOneAndNoOther) {
    const std::string path = File("doc.txt", "alt");
    const std::string fresh = (folder_ / "neu.txt").string();
    seam::TFailingSync failing(2);
    const platform::SaveFailure failure = platform::SaveWholeFile(path, "neu");
    EXPECT_EQ(failure.error, EIO);
    EXPECT_EQ(failure.left, platform::SaveLeft::Unchanged);
    EXPECT_EQ(platform::SaveWholeFile(fresh, "neu").left, platform::SaveLeft::Untouched);
    EXPECT_EQ(Content(path), "alt");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(SaveFile, OnlyAFolderThatRefusesNewFilesLeadsToAWriteInPlace) {
    // a long name still goes through a new file, whose name is shortened to fit
    const std::string named = File(std::string(250, 'x').c_str(), "alt");
    const ino_t inode = Inode(named);
    EXPECT_FALSE(platform::SaveWholeFile(named, "neu"));
    EXPECT_EQ(Content(named), "neu");
    EXPECT_NE(Inode(named), inode);
    // a temporary file that cannot be made for another reason (its path too long for the
    // system) fails the save
    fs::path deep = folder_;
    while (deep.string().size() < 4093 - 200)
        deep /= std::string(150, 'd');
    fs::create_directories(deep);
    const std::string path = (deep / std::string(4093 - deep.string().size() - 1, 'f')).string();
    ASSERT_EQ(platform::WriteWholeFile(path, "alt"), 0);
    const platform::SaveFailure failure = platform::SaveWholeFile(path, "neu");
    EXPECT_EQ(failure.error, ENAMETOOLONG);
    EXPECT_EQ(failure.path, path);
    EXPECT_EQ(Content(path), "alt");
}

TEST_F(SaveFile, TheTemporaryFileIsNeverWiderThanTheFile) {
    // from its creation on, while another user could open it
    const std::string path = File("geheim.txt", "alt");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    const mode_t mask = ::umask(0);
    seam::created.record = true;
    platform::TFileSave save(path), fresh((folder_ / "neu.txt").string());
    const bool begun = !save.Begin();
    const seam::TCreated created = seam::created;
    const bool freshBegun = !fresh.Begin();
    const seam::TCreated freshCreated = seam::created;
    seam::created.record = false;
    ::umask(mask);
    ASSERT_TRUE(begun && freshBegun);
    EXPECT_NE(save.Path(), path);
    EXPECT_EQ(created.path, save.Path());
    EXPECT_EQ(created.mode, 0600u);
    EXPECT_EQ(Status(save.Path()).st_mode & 07777, 0600u);
    // a new file gets what any new file would
    EXPECT_EQ(freshCreated.path, fresh.Path());
    EXPECT_EQ(freshCreated.mode, 0666u);
}
