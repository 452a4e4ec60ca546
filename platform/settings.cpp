/*
 * Keeps a per-user settings tree of keys holding named string or 32-bit integer values in one text
 * file, and rereads that file whenever its stat stamp changes. Settings forwards every call to a
 * shared Impl that owns the parsed tree, the last seen FileStamp and a mutex. Reads lock the mutex
 * and call refreshForReading before walking Key nodes. Each write is wrapped as a Change closure;
 * change() applies it under an exclusive flock on a sibling ".lock" file, against content read
 * again, and store() replaces the file through a temporary file and rename. Between beginBatch and
 * endBatch, changes touch only memory and are queued until the outermost endBatch replays them in
 * one write. A file that does not parse is renamed to ".damaged" on the next write, while a file
 * that cannot be read blocks writes.
 */
#include "platform/settings.h"

#include "platform/system.h"
#include "platform/text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The file holds one block per key, in tree order:
//
//   [SOFTWARE\Mirelt Electronic\Tavrissel/plus\MainWindow]
//   "Left"=integer:-1
//   "Caption"="Tavrissel plus"
//
// Key paths and texts are written as UTF-8 so that the file reads well; inside quotes a
// backslash escapes \\ \" \n \r \t and \xHH (the character of one Windows-1252 byte), which
// carries control characters and the code page's unassigned bytes. Lines starting with ';' or
// '#' are comments. String values are held as UTF-8 and keep every character; key and value
// names are Windows-1252.

namespace platform {

namespace {

// One named value; appendKey writes number when type is Integer and text otherwise, so only one of
// the two fields matters.
struct Value {
    std::string name;
    SettingsType type = SettingsType::None;
    std::string text; // UTF-8
    int32_t number = 0;
};

// One node of the tree; the root has an empty name, names match without regard to case, and
// children keep insertion order, which is also the order they are written in.
struct Key {
    std::string name;
    std::vector<Value> values;
    std::vector<std::unique_ptr<Key>> children;

    Key* child(std::string_view childName) const {
        for (const auto& c : children) {
            if (EqualNoCase(c->name, childName))
                return c.get();
        }
        return nullptr;
    }
    // An existing child keeps its stored spelling, so asking for "mainwindow" when "MainWindow"
    // exists returns that node unchanged.
    Key& childOrNew(const std::string& childName) {
        if (Key* existing = child(childName))
            return *existing;
        children.push_back(std::make_unique<Key>());
        children.back()->name = childName;
        return *children.back();
    }
    Value* value(std::string_view valueName) {
        for (auto& v : values) {
            if (EqualNoCase(v.name, valueName))
                return &v;
        }
        return nullptr;
    }
};

// Identifies one version of the file; a rename by another writer always changes it.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;
    int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};

// When stat fails, the default stamp is returned with exists false, so two lookups of a missing
// file compare equal and the file is not read again.
FileStamp stampOf(const std::string& path) {
    struct stat info {};
    FileStamp stamp;
    if (::stat(path.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    // Seconds and nanoseconds are folded into one count, so tv_sec 2 and tv_nsec 5 give
    // 2000000005, and two writes within one second still differ where the filesystem records
    // nanoseconds.
    stamp.modified = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    stamp.changed = info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec;
    return stamp;
}

// Only C0 controls and DEL are refused; bytes of 0x80 and above pass, since names are
// Windows-1252.
bool validKeyName(std::string_view name) {
    if (name.empty())
        return false;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

// Splits at "\"; empty levels (leading, trailing or doubled separators) are skipped.
std::optional<std::vector<std::string>> splitKeyPath(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= lets the part after the last separator be read: for "A\B", start 0 gives "A", start 2
    // gives "B", and start 4 ends the loop. An empty path yields no parts, which means the root.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty()) {
            if (!validKeyName(part))
                return std::nullopt;
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

// Used by the public writers, which turn a bad path into a SettingsError; the reading paths use
// find, which just answers nothing.
std::vector<std::string> checkedKeyPath(const std::string& path) {
    auto parts = splitKeyPath(path);
    if (!parts)
        throw SettingsError("Invalid key name: " + Windows1252ToUtf8(path));
    return *parts;
}

bool isUnassigned(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// Writes the UTF-8 text quoted and escaped.
void appendQuoted(std::string& out, std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    out += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The characters of the unassigned bytes (U+0081 ...) are invisible controls too.
        const bool control = byte == 0xC2 && i + 1 < text.size() &&
                             isUnassigned(static_cast<unsigned char>(text[i + 1]));
        // U+0081 and its kin are stored as the pair C2 xx; both bytes are consumed and the second
        // is written as \xHH, so C2 81 becomes \x81, which parseQuoted passes back through
        // Windows1252ToUtf8.
        if (control)
            byte = static_cast<unsigned char>(text[++i]);
        switch (byte) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Other bytes of 0x80 and above are copied raw, so multi-byte UTF-8 characters pass
            // through unchanged.
            if (byte < 0x20 || byte == 0x7F || control) {
                out += "\\x";
                out += digits[byte >> 4];
                out += digits[byte & 0x0F];
            } else {
                out += static_cast<char>(byte);
            }
        }
    }
    out += '"';
}

// Writes depth-first with the path built by joining names with a backslash. Every non-root key
// gets a header even when it has no values, so an empty key made by createKey comes back on the
// next parse, which creates keys from headers.
void appendKey(std::string& out, const Key& key, const std::string& path) {
    if (!path.empty() || !key.values.empty()) {
        out += '[';
        out += Windows1252ToUtf8(path);
        out += "]\n";
    }
    for (const auto& v : key.values) {
        appendQuoted(out, Windows1252ToUtf8(v.name));
        out += '=';
        if (v.type == SettingsType::Integer)
            out += "integer:" + std::to_string(v.number);
        else
            appendQuoted(out, v.text);
        out += '\n';
    }
    for (const auto& c : key.children)
        appendKey(out, *c, path.empty() ? c->name : path + '\\' + c->name);
}

std::string serialize(const Key& root) {
    // The first line starts with ';', so parse skips it as a comment.
    std::string out = "; Tavrissel settings of the current user\n";
    appendKey(out, root, {});
    return out;
}

// The reason is Windows-1252 text; refresh puts it into messages that commit converts with
// Windows1252ToUtf8.
struct ParseError {
    std::string reason;
};

// Reads a quoted text starting at line[pos] == '"' as UTF-8; leaves pos after the closing quote.
std::string parseQuoted(std::string_view line, size_t& pos) {
    if (pos >= line.size() || line[pos] != '"')
        throw ParseError{"Anf\xFChrungszeichen erwartet"};
    ++pos;
    std::string result;
    std::string utf8Run;
    // Literal bytes between escapes are checked by ValidUtf8 as one run, so a multi-byte character
    // is never split; escaped characters are added to result directly after a flush.
    auto flush = [&] {
        result += ValidUtf8(utf8Run);
        utf8Run.clear();
    };
    while (true) {
        if (pos >= line.size())
            throw ParseError{"schlie\xDF"
                             "endes Anf\xFChrungszeichen fehlt"};
        char c = line[pos++];
        if (c == '"')
            break;
        if (c != '\\') {
            utf8Run += c;
            continue;
        }
        flush();
        if (pos >= line.size())
            throw ParseError{"unvollst\xE4ndige Escape-Folge"};
        char e = line[pos++];
        switch (e) {
        case '\\':
        case '"':
            result += e;
            break;
        case 'n':
            result += '\n';
            break;
        case 'r':
            result += '\r';
            break;
        case 't':
            result += '\t';
            break;
        case 'x': {
            // Both digits must be present before pos moves on, so "\x4" at the end of a line fails
            // instead of reading past it.
            int hi = pos < line.size() ? HexDigitValue(line[pos]) : -1;
            int lo = pos + 1 < line.size() ? HexDigitValue(line[pos + 1]) : -1;
            if (hi < 0 || lo < 0)
                throw ParseError{"ung\xFCltige Escape-Folge"};
            const char byte = static_cast<char>(hi * 16 + lo);
            result += Windows1252ToUtf8(std::string_view(&byte, 1));
            pos += 2;
            break;
        }
        default:
            throw ParseError{"ung\xFCltige Escape-Folge"};
        }
    }
    flush();
    return result;
}

void skipBlanks(std::string_view line, size_t& pos) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
}

// The first-character test refuses a leading '+' or blank that strtoll would accept. "+5" fails
// there, "2147483648" fails the range check, and "12a" fails the end check.
int32_t parseInteger(std::string_view text) {
    if (text.empty())
        throw ParseError{"ung\xFCltige Zahl"};
    std::string digits(text);
    char* end = nullptr;
    errno = 0;
    long long number = std::strtoll(digits.c_str(), &end, 10);
    if (errno != 0 || end != digits.c_str() + digits.size() || number < INT32_MIN ||
        number > INT32_MAX || !(digits[0] == '-' || (digits[0] >= '0' && digits[0] <= '9')))
        throw ParseError{"ung\xFCltige Zahl"};
    return static_cast<int32_t>(number);
}

// A name that appears twice in one block keeps the later value in place of the earlier one. The
// integer text runs to the next blank, and the trailing check then refuses anything after it.
void parseValueLine(std::string_view line, size_t pos, Key& key) {
    Value value;
    value.name = Utf8ToWindows1252(parseQuoted(line, pos));
    skipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != '=')
        throw ParseError{"'=' erwartet"};
    ++pos;
    skipBlanks(line, pos);
    constexpr std::string_view integerTag = "integer:";
    if (line.substr(pos, integerTag.size()) == integerTag) {
        pos += integerTag.size();
        size_t end = pos;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        value.type = SettingsType::Integer;
        value.number = parseInteger(line.substr(pos, end - pos));
        pos = end;
    } else {
        value.type = SettingsType::String;
        value.text = parseQuoted(line, pos);
    }
    skipBlanks(line, pos);
    if (pos != line.size())
        throw ParseError{"unerwartete Zeichen am Zeilenende"};
    if (Value* existing = key.value(value.name))
        *existing = std::move(value);
    else
        key.values.push_back(std::move(value));
}

// Parses the whole file; throws ParseError with the line number in front of the reason.
std::unique_ptr<Key> parse(std::string_view content) {
    auto root = std::make_unique<Key>();
    Key* current = nullptr;
    size_t lineNumber = 0;
    size_t start = 0;
    if (content.substr(0, 3) == "\xEF\xBB\xBF")
        start = 3; // byte order mark of an editor
    // The loop stops at the end of the content, so a final newline adds no empty line; lineNumber
    // counts from 1.
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos)
            end = content.size();
        std::string_view line = content.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // An editor may leave blanks (and a carriage return) at the end of a line.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        size_t pos = 0;
        skipBlanks(line, pos);
        try {
            // The continue inside the try still moves on to the next line; blank and comment lines
            // need no handling.
            if (pos == line.size() || line[pos] == ';' || line[pos] == '#')
                continue;
            if (line[pos] == '[') {
                // Trailing blanks were already removed, so "[Key]  " is accepted. "[]" gives an
                // empty path, which selects the root.
                if (line.back() != ']')
                    throw ParseError{"']' fehlt"};
                std::string path = Utf8ToWindows1252(line.substr(pos + 1, line.size() - pos - 2));
                auto parts = splitKeyPath(path);
                if (!parts)
                    throw ParseError{"ung\xFCltiger Schl\xFC"
                                     "sselname"};
                // Every header walks again from the root, so two blocks with the same path merge
                // into one node.
                current = root.get();
                for (const auto& part : *parts)
                    current = &current->childOrNew(part);
            } else if (line[pos] == '"') {
                if (!current)
                    throw ParseError{"Wert vor dem ersten Schl\xFC"
                                     "ssel"};
                parseValueLine(line, pos, *current);
            } else {
                throw ParseError{"unbekannte Zeile"};
            }
        } catch (const ParseError& error) {
            // Adds the 1-based line number in front of the reason, so refresh can report where the
            // file is damaged.
            throw ParseError{"Zeile " + std::to_string(lineNumber) + ": " + error.reason};
        }
    }
    return root;
}

// "/a/b" gives "/a", "/a" gives "/", and "a" gives ".".
std::string directoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates parents first, like mkdir -p. Any existing entry ends the walk, and EEXIST is tolerated
// when another instance creates the same directory at the same moment.
void makeDirectories(const std::string& directory) {
    if (directory.empty() || directory == "/" || directory == ".")
        return;
    struct stat info {};
    if (::stat(directory.c_str(), &info) == 0)
        return;
    makeDirectories(directoryOf(directory));
    if (::mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST)
        throw SettingsError(directory + " kann nicht angelegt werden: " + SystemErrorText(errno));
}

// Exclusive lock of the store against other instances, held while one change is written.
class FileLock {
public:
    // flock blocks until the lock is free and is retried when a signal interrupts it; closing the
    // descriptor in the destructor releases the lock.
    explicit FileLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw SettingsError(path + " kann nicht geöffnet werden: " + SystemErrorText(errno));
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                int code = errno;
                ::close(fd_);
                throw SettingsError(path + " kann nicht gesperrt werden: " + SystemErrorText(code));
            }
        }
    }
    ~FileLock() { ::close(fd_); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// XDG_CONFIG_HOME counts only when it is absolute. Otherwise HOME is used, then the passwd entry,
// and "/tmp" last.
std::string userStorePath() {
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* entry = ::getpwuid(::getuid());
            home = entry ? entry->pw_dir : nullptr;
        }
        base = std::string(home && *home ? home : "/tmp") + "/.config";
    }
    return base + "/tavrissel/registry.txt";
}

// Matches no file, so that the next access reads the file again.
FileStamp unknownStamp() {
    FileStamp stamp;
    // A default stamp would equal the stamp of a missing file, so the inode is changed to make
    // even a missing file count as new.
    stamp.inode = static_cast<ino_t>(-1);
    return stamp;
}

} // namespace

struct Settings::Impl {
    std::string path;
    // Set only by the constructor's first load; later read problems are returned or thrown, not
    // stored here.
    std::string problem;
    std::mutex mutex;
    std::unique_ptr<Key> root = std::make_unique<Key>();
    FileStamp stamp;
    // True while the last content read failed to parse; commit then moves the file aside instead
    // of overwriting it.
    bool damagedOnDisk = false;
    // Counts temporary files per Impl, so repeated stores within one process never reuse a name.
    unsigned tempCounter = 0;
    int batchDepth = 0;
    // Only changes that altered memory during the current batch, in call order.
    std::vector<std::function<bool(Key&)>> pending;

    // Takes the file's content when it changed since it was last seen; a damaged or
    // unreadable file leaves the store as it is and returns the message.
    std::optional<std::string> refresh() {
        FileStamp now = stampOf(path);
        // Unchanged stamp means the tree already matches the file, so no read or parse happens.
        if (now == stamp)
            return std::nullopt;
        stamp = now;
        damagedOnDisk = false;
        if (!now.exists) {
            root = std::make_unique<Key>();
            return std::nullopt;
        }
        std::string content;
        if (const int error = ReadWholeFile(path, content)) {
            // The file can vanish between stat and read; that is treated like a missing file.
            if (error == ENOENT) {
                root = std::make_unique<Key>();
                return std::nullopt;
            }
            // Makes the next call try again instead of treating this failed read as current.
            stamp = unknownStamp();
            if (error == NotAFileError)
                return "Die Einstellungsdatei \"" + Utf8ToWindows1252(path) +
                       "\" ist keine Datei! Es gelten die Voreinstellungen.";
            return "Die Einstellungsdatei \"" + Utf8ToWindows1252(path) +
                   "\" kann nicht gelesen werden: " + Utf8ToWindows1252(SystemErrorText(error)) +
                   "; es gelten die Voreinstellungen.";
        }
        try {
            // On a parse error root keeps the previous tree, and stamp keeps the damaged file's
            // stamp, so the same file is not parsed again on every read.
            root = parse(content);
        } catch (const ParseError& error) {
            damagedOnDisk = true;
            return "Die Einstellungsdatei \"" + Utf8ToWindows1252(path) + "\" ist besch\xE4" +
                   "digt (" + error.reason + "); es gelten die Voreinstellungen.";
        }
        return std::nullopt;
    }

    Key* find(const std::string& keyPath) {
        auto parts = splitKeyPath(keyPath);
        // An invalid path finds nothing rather than throwing; an empty path returns the root.
        if (!parts)
            return nullptr;
        Key* key = root.get();
        for (const auto& part : *parts) {
            key = key->child(part);
            if (!key)
                return nullptr;
        }
        return key;
    }

    // The named value; empty when missing, SettingsError when it has another type.
    const Value* typedValue(const std::string& keyPath, const std::string& name, SettingsType type,
                            const char* typeName) {
        // Runs under the mutex, which the calling reader already holds.
        refreshForReading();
        Key* node = find(keyPath);
        const Value* value = node ? node->value(name) : nullptr;
        if (value && value->type != type)
            throw SettingsError("Value " + Windows1252ToUtf8(keyPath + "\\" + name) + " is not " +
                                typeName);
        return value;
    }

    // A change of the tree; true when it altered something. Kept until written, so it holds
    // its arguments by value.
    using Change = std::function<bool(Key&)>;

    // Makes one change and returns whether it altered something: at once against the file's
    // latest content, or, within a batch, in memory until the batch ends.
    bool change(Change apply) {
        std::lock_guard guard(mutex);
        if (batchDepth > 0) {
            // Inside a batch the change is applied only in memory; a change that altered nothing
            // is not queued.
            const bool changed = apply(*root);
            if (changed)
                pending.push_back(std::move(apply));
            return changed;
        }
        return commit({std::move(apply)}, false);
    }

    // Applies the changes to the file's content, read again under the lock (always when
    // reload is set), and writes the result when one altered something. Returns whether the
    // first did.
    bool commit(const std::vector<Change>& changes, bool reload) {
        // The lock file lives beside the settings file, so its directory must exist first.
        makeDirectories(directoryOf(path));
        FileLock lock(path + ".lock");
        // The in-memory tree already holds the batch's changes; forcing a parse drops them so they
        // are replayed onto the file's latest content.
        if (reload)
            stamp = unknownStamp();
        // An unreadable file must not be replaced by what little this instance knows.
        if (auto problem = refresh(); problem && !damagedOnDisk)
            throw SettingsError(Windows1252ToUtf8(*problem));
        bool first = false;
        bool any = false;
        for (size_t i = 0; i < changes.size(); ++i) {
            const bool changed = changes[i](*root);
            // Only the first change's result is returned; change() passes exactly one, and
            // endBatch ignores the result.
            first = i == 0 ? changed : first;
            any = any || changed;
        }
        // Nothing altered means no write, so deleting a missing value never touches the file.
        if (!any)
            return false;
        try {
            if (damagedOnDisk) {
                // Kept for the user rather than overwritten.
                if (::rename(path.c_str(), (path + ".damaged").c_str()) != 0 && errno != ENOENT)
                    throw SettingsError("Die beschädigte Einstellungsdatei " + path +
                                        " kann nicht aufbewahrt werden: " + SystemErrorText(errno));
                damagedOnDisk = false;
            }
            store();
        } catch (...) {
            // A failed write leaves memory ahead of the file; the reset makes the next read take
            // the file again.
            stamp = unknownStamp();
            throw;
        }
        return first;
    }

    // Reads see the file's latest content, except within a batch, whose changes are only
    // in memory so far.
    void refreshForReading() {
        if (batchDepth == 0)
            refresh();
    }

    void store() {
        // Told by the settings file's name: the temporary file is no name the user knows.
        auto failed = [this](int error) {
            return SettingsError(path +
                                 " kann nicht geschrieben werden: " + SystemErrorText(error));
        };
        // The process id, this Impl's address and the counter keep temporary names apart between
        // instances and processes, and O_EXCL refuses any name that still exists.
        std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" +
                           std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" +
                           std::to_string(++tempCounter);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            throw failed(errno);
        try {
            if (const int error = WriteAll(fd, serialize(*root)))
                throw failed(error);
            // fsync before the rename means the new name only ever points at complete data.
            if (::fsync(fd) != 0)
                throw failed(errno);
            if (::close(fd) != 0) {
                // close already released the descriptor even though it failed, so the cleanup must
                // not close it a second time.
                fd = -1;
                throw failed(errno);
            }
            fd = -1;
            if (::rename(temp.c_str(), path.c_str()) != 0)
                throw SettingsError(path + " kann nicht ersetzt werden: " + SystemErrorText(errno));
        } catch (...) {
            if (fd >= 0)
                ::close(fd);
            ::unlink(temp.c_str());
            throw;
        }
        // Taken after the rename while the lock is still held, so this instance's own write is not
        // read back as a change.
        stamp = stampOf(path);
    }
};

Settings& Settings::user() {
    // Built on first call from the path in the user's configuration directory.
    static Settings store(userStorePath());
    return store;
}

Settings::Settings(std::string filePath) : impl_(std::make_shared<Impl>()) {
    impl_->path = std::move(filePath);
    // Problems found on this first load are kept for loadProblem, and the defaults apply.
    if (auto problem = impl_->refresh())
        impl_->problem = *problem;
}

bool Settings::keyExists(const std::string& key) const {
    std::lock_guard guard(impl_->mutex);
    impl_->refreshForReading();
    return impl_->find(key) != nullptr;
}

void Settings::createKey(const std::string& key) {
    auto parts = checkedKeyPath(key);
    // Returns true only when at least one level was missing, so an existing key causes no write.
    impl_->change([parts](Key& root) {
        Key* node = &root;
        bool created = false;
        for (const auto& part : parts) {
            if (Key* existing = node->child(part)) {
                node = existing;
            } else {
                node = &node->childOrNew(part);
                created = true;
            }
        }
        return created;
    });
}

bool Settings::deleteKey(const std::string& key) {
    auto parts = checkedKeyPath(key);
    // An empty or all-separator path names the root, which cannot be deleted.
    if (parts.empty())
        return false; // the root itself stays
    return impl_->change([parts](Key& root) {
        Key* parent = &root;
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            parent = parent->child(parts[i]);
            if (!parent)
                return false;
        }
        auto& children = parent->children;
        for (auto it = children.begin(); it != children.end(); ++it) {
            if (EqualNoCase((*it)->name, parts.back())) {
                // Erasing the child destroys its whole subtree through the unique_ptr.
                children.erase(it);
                return true;
            }
        }
        return false;
    });
}

std::vector<std::string> Settings::subKeys(const std::string& key) const {
    std::lock_guard guard(impl_->mutex);
    impl_->refreshForReading();
    std::vector<std::string> names;
    // An unknown key gives an empty list; names come in stored order and spelling.
    if (Key* node = impl_->find(key)) {
        for (const auto& c : node->children)
            names.push_back(c->name);
    }
    return names;
}

std::vector<std::string> Settings::valueNames(const std::string& key) const {
    std::lock_guard guard(impl_->mutex);
    impl_->refreshForReading();
    std::vector<std::string> names;
    if (Key* node = impl_->find(key)) {
        for (const auto& v : node->values)
            names.push_back(v.name);
    }
    return names;
}

SettingsType Settings::valueType(const std::string& key, const std::string& name) const {
    std::lock_guard guard(impl_->mutex);
    impl_->refreshForReading();
    Key* node = impl_->find(key);
    Value* value = node ? node->value(name) : nullptr;
    // None covers both a missing key and a missing value.
    return value ? value->type : SettingsType::None;
}

bool Settings::deleteValue(const std::string& key, const std::string& name) {
    auto parts = checkedKeyPath(key);
    // An empty path addresses the root's own values.
    return impl_->change([parts, name](Key& root) {
        Key* node = &root;
        for (const auto& part : parts) {
            node = node->child(part);
            if (!node)
                return false;
        }
        for (auto it = node->values.begin(); it != node->values.end(); ++it) {
            if (EqualNoCase(it->name, name)) {
                node->values.erase(it);
                return true;
            }
        }
        return false;
    });
}

namespace {

// Stores a value under the key, creating the key's levels as needed.
void put(Key& root, const std::vector<std::string>& parts, const Value& value) {
    Key* node = &root;
    for (const auto& part : parts)
        node = &node->childOrNew(part);
    // Fields are copied one by one, so the stored spelling of an existing name stays.
    if (Value* existing = node->value(value.name)) {
        existing->type = value.type;
        existing->text = value.text;
        existing->number = value.number;
    } else {
        node->values.push_back(value);
    }
}

} // namespace

void Settings::writeString(const std::string& key, const std::string& name,
                           const std::string& value) {
    // Treats the caller's text as Windows-1252 and stores it as UTF-8.
    writeText(key, name, Windows1252ToUtf8(value));
}

void Settings::writeText(const std::string& key, const std::string& name,
                         const std::string& value) {
    auto parts = checkedKeyPath(key);
    Value v{name, SettingsType::String, ValidUtf8(value), 0};
    // Always reports a change, so the file is written even when the same value is stored again.
    impl_->change([parts, v](Key& root) {
        put(root, parts, v);
        return true;
    });
}

void Settings::writeInteger(const std::string& key, const std::string& name, int32_t value) {
    auto parts = checkedKeyPath(key);
    Value v{name, SettingsType::Integer, {}, value};
    impl_->change([parts, v](Key& root) {
        put(root, parts, v);
        return true;
    });
}

std::optional<std::string> Settings::readString(const std::string& key,
                                                const std::string& name) const {
    auto text = readText(key, name);
    // Converts back to Windows-1252; what happens to characters outside that code page depends on
    // Utf8ToWindows1252.
    return text ? std::optional<std::string>(Utf8ToWindows1252(*text)) : std::nullopt;
}

std::optional<std::string> Settings::readText(const std::string& key,
                                              const std::string& name) const {
    std::lock_guard guard(impl_->mutex);
    // A value of the other type throws a SettingsError instead of reading as missing.
    const Value* value = impl_->typedValue(key, name, SettingsType::String, "a string");
    return value ? std::optional<std::string>(value->text) : std::nullopt;
}

std::optional<int32_t> Settings::readInteger(const std::string& key,
                                             const std::string& name) const {
    std::lock_guard guard(impl_->mutex);
    const Value* value = impl_->typedValue(key, name, SettingsType::Integer, "an integer");
    return value ? std::optional<int32_t>(value->number) : std::nullopt;
}

void Settings::beginBatch() {
    std::lock_guard guard(impl_->mutex);
    // The batch starts from the file's latest content.
    if (impl_->batchDepth++ == 0)
        impl_->refresh();
}

void Settings::endBatch() {
    std::lock_guard guard(impl_->mutex);
    // An unmatched end is ignored, and inner ends only count down.
    if (impl_->batchDepth == 0 || --impl_->batchDepth > 0)
        return;
    // Moved out first, so a failing commit leaves no queue behind for the next batch.
    const std::vector<Impl::Change> changes = std::move(impl_->pending);
    impl_->pending.clear();
    if (changes.empty())
        return;
    try {
        impl_->commit(changes, true);
    } catch (...) {
        // What could not be written is dropped: the next read shows the file as it is.
        impl_->stamp = unknownStamp();
        throw;
    }
}

const std::string& Settings::loadProblem() const {
    // Empty when the first load succeeded; otherwise Windows-1252 text from refresh.
    return impl_->problem;
}

const std::string& Settings::filePath() const {
    return impl_->path;
}

} // namespace platform
