/*
 * Encodes typed values as tagged text lines and reads them back, with records framed by a byte
 * count. The writer appends to one buffer. BeginRecord remembers where a record starts, and
 * EndRecord inserts the "R <length>" line there once the content is known, so records can nest.
 * The reader keeps a position and a stack of record ends: the innermost end bounds every read, and
 * leaving a record jumps to that end, whatever was left unread. Each malformed entry throws
 * EDesktopError, giving the byte offset.
 */
#include "framework/desktop.h"

#include "platform/qt/ansi.h"

#include <QFile>
#include <QStringDecoder>
#include <limits>

void TDesktopWriter::WriteInteger(int32_t value) {
    data_ += "I " + QByteArray::number(value) + '\n';
}

void TDesktopWriter::WriteBoolean(bool value) {
    data_ += value ? "B 1\n" : "B 0\n";
}

void TDesktopWriter::WriteString(const QString& value) {
    WriteBytes(platform::QStringToAnsiBytes(value));
}

void TDesktopWriter::WriteFileName(const QString& fileName) {
    WriteBytes(QFile::encodeName(fileName));
}

void TDesktopWriter::WriteBytes(const QByteArray& value) {
    data_ += "S " + QByteArray::number(value.size()) + ' ' + value + '\n';
}

void TDesktopWriter::BeginRecord() {
    openRecords_.push_back(data_.size());
}

void TDesktopWriter::EndRecord() {
    if (openRecords_.empty())
        throw EDesktopError(QStringLiteral("TDesktopWriter.EndRecord: kein Datensatz offen"));
    const qsizetype start = openRecords_.back();
    openRecords_.pop_back();
    const qsizetype length = data_.size() - start;
    // The header goes in front of content that is already written. Example: a record begun at size
    // 10 that holds only "I 5\n" gets "R 4\n" inserted at 10. An inner record closes first, so its
    // header falls inside the outer content and counts in the outer length.
    data_.insert(start, "R " + QByteArray::number(length) + '\n');
}

const QByteArray& TDesktopWriter::Data() const {
    if (!openRecords_.empty())
        throw EDesktopError(QStringLiteral("TDesktopWriter: Datensatz nicht abgeschlossen"));
    return data_;
}

void TDesktopReader::Fail(const QString& what) const {
    throw EDesktopError(
        QStringLiteral("Desktop-Datei beschädigt bei Byte %1: %2").arg(pos_).arg(what));
}

char TDesktopReader::ReadTag() {
    if (pos_ + 2 > Limit())
        Fail(QStringLiteral("Ende des Datensatzes erreicht"));
    const char tag = data_[pos_];
    if (data_[pos_ + 1] != ' ')
        Fail(QStringLiteral("ungültiger Eintrag"));
    pos_ += 2;
    return tag;
}

qint64 TDesktopReader::ReadNumber(char terminator) {
    const qsizetype start = pos_;
    const qsizetype limit = Limit();
    while (pos_ < limit && data_[pos_] != terminator)
        ++pos_;
    // Eleven characters allow "-2147483648". An empty number, or one with no terminator before the
    // current limit, fails here.
    if (pos_ >= limit || pos_ == start || pos_ - start > 11)
        Fail(QStringLiteral("Zahl erwartet"));
    bool ok = false;
    const qint64 value = data_.mid(start, pos_ - start).toLongLong(&ok);
    if (!ok)
        Fail(QStringLiteral("Zahl erwartet"));
    ++pos_; // terminator
    return value;
}

int32_t TDesktopReader::ReadInteger() {
    if (ReadTag() != 'I')
        Fail(QStringLiteral("Zahl erwartet"));
    const qint64 value = ReadNumber('\n');
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        Fail(QStringLiteral("Zahl außerhalb des Bereichs"));
    return static_cast<int32_t>(value);
}

bool TDesktopReader::ReadBoolean() {
    if (ReadTag() != 'B')
        Fail(QStringLiteral("Wahrheitswert erwartet"));
    const qint64 value = ReadNumber('\n');
    if (value != 0 && value != 1)
        Fail(QStringLiteral("Wahrheitswert erwartet"));
    return value == 1;
}

QByteArray TDesktopReader::ReadBytes() {
    if (ReadTag() != 'S')
        Fail(QStringLiteral("Text erwartet"));
    const qint64 length = ReadNumber(' ');
    // The length is checked against the bytes left in the record, so the index of the closing
    // newline stays in range. Example: "S 3 a\nb\n" reads the three bytes "a\nb", then requires
    // the final '\n'.
    if (length < 0 || length + 1 > Limit() - pos_ || data_[pos_ + length] != '\n')
        Fail(QStringLiteral("Textlänge ungültig"));
    const QByteArray value = data_.mid(pos_, length);
    pos_ += length + 1;
    return value;
}

QString TDesktopReader::ReadString() {
    return platform::AnsiToQString(ReadBytes());
}

QString TDesktopReader::ReadFileName() {
    const QByteArray bytes = ReadBytes();
    QStringDecoder system(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    const QString name = system(bytes);
    // The stateless decoder reports bytes that are invalid in the system encoding; those bytes are
    // then read as ANSI text.
    return system.hasError() ? platform::AnsiToQString(bytes) : name;
}

void TDesktopReader::BeginRecord() {
    if (ReadTag() != 'R')
        Fail(QStringLiteral("Datensatz erwartet"));
    const qint64 length = ReadNumber('\n');
    // The record must end inside its enclosing record, so every stacked end lies at or before the
    // one below it.
    if (length < 0 || length > Limit() - pos_)
        Fail(QStringLiteral("Datensatzlänge ungültig"));
    ends_.push_back(pos_ + length);
}

void TDesktopReader::EndRecord() {
    if (ends_.empty())
        Fail(QStringLiteral("kein Datensatz offen"));
    pos_ = ends_.back();
    ends_.pop_back();
}

void TDesktopReader::LeaveRecordsTo(int depth) {
    // Each EndRecord moves the position to a record's end, so the reader stops just after the
    // outermost record it leaves. A negative depth leaves nothing.
    while (RecordDepth() > depth && depth >= 0)
        EndRecord();
}
