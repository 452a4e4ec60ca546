/*
 * Qt Test cases for the desktop writer and reader and for WriteDesktopFile. Every value type comes
 * back in the order it was written, and a wrong type, a malformed item or reading past the end
 * throws EDesktopError. Records can be nested and can be left before all of their content is read.
 * An oversized write must show one exact error box and leave the existing file and its folder
 * exactly as they were.
 */
#include "framework/desktop.h"
#include "framework/mdiframe.h"
#include "platform/qt/dialogs.h"
#include "platform/tests/sizelimit.h"
#include "platform/tests/writeprotect.h"

#include <QTemporaryDir>
#include <QtTest>
#include <limits>
#include <optional>

class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    // Uses both int32 extremes and an empty string as the edge values. Reading once more past the
    // end must throw rather than give a default.
    void valuesComeBackAsWritten() {
        TDesktopWriter writer;
        writer.WriteInteger(std::numeric_limits<int32_t>::min());
        writer.WriteInteger(std::numeric_limits<int32_t>::max());
        writer.WriteBoolean(true);
        writer.WriteString(QStringLiteral("Zeile 1\nZeile 2 mit Überlänge \"S 3 x\""));
        writer.WriteString(QString());
        // A zero byte, 0xFF and a newline inside the data must all come back, so bytes are not cut
        // at a zero byte or at a line end.
        writer.WriteBytes(QByteArray("\0\xFF\n", 3));

        // Texts are stored in Windows-1252: "Ü" is one byte.
        QVERIFY(writer.Data().contains("\xDC"
                                       "berl"));
        TDesktopReader reader(writer.Data());
        QCOMPARE(reader.ReadInteger(), std::numeric_limits<int32_t>::min());
        QCOMPARE(reader.ReadInteger(), std::numeric_limits<int32_t>::max());
        QCOMPARE(reader.ReadBoolean(), true);
        QCOMPARE(reader.ReadString(), QStringLiteral("Zeile 1\nZeile 2 mit Überlänge \"S 3 x\""));
        QCOMPARE(reader.ReadString(), QString());
        QCOMPARE(reader.ReadBytes(), QByteArray("\0\xFF\n", 3));
        QVERIFY(reader.AtEnd());
        QVERIFY_THROWS_EXCEPTION(EDesktopError, reader.ReadInteger());
    }

    // The name is stored in the local file-name encoding, so characters outside the code page
    // survive. After it, a hand-written item in the S form shows that a single-byte spelling of
    // "ü" still decodes.
    void fileNamesKeepEveryCharacterAndOldNamesStillRead() {
        const QString name = QStringLiteral("/home/u/Prüfung/Жук€.bas");
        TDesktopWriter writer;
        writer.WriteFileName(name);
        QVERIFY(writer.Data().contains(QFile::encodeName(name)));
        // An older version wrote names in Windows-1252.
        TDesktopReader reader(writer.Data() + "S 13 Pr\xFC"
                                              "fung/a.bas\n");
        QCOMPARE(reader.ReadFileName(), name);
        QCOMPARE(reader.ReadFileName(), QStringLiteral("Prüfung/a.bas"));
        QVERIFY(reader.AtEnd());
    }

    // Asking for a type other than the stored one throws, both at the first item and after a
    // successful read.
    void wrongTypesAndDamageAreReported() {
        TDesktopWriter writer;
        writer.WriteString(QStringLiteral("text"));
        writer.WriteInteger(5);
        {
            TDesktopReader reader(writer.Data());
            QVERIFY_THROWS_EXCEPTION(EDesktopError, reader.ReadInteger());
        }
        {
            TDesktopReader reader(writer.Data());
            reader.ReadString();
            QVERIFY_THROWS_EXCEPTION(EDesktopError, reader.ReadBoolean());
        }
        // Each sample is read with the method named by its first letter; the empty and cut-off
        // samples go to ReadInteger. For example, "S 50 short\n" announces 50 bytes but holds 5,
        // and "I 99999999999" does not fit in int32.
        const QByteArray bad[] = {"I 12x\n",  "I 99999999999\n", "S 50 short\n",
                                  "S -1 x\n", "B 2\n",           "I",
                                  "",         "R 99\nI 1\n",     "I 1"};
        for (const QByteArray& data : bad) {
            TDesktopReader reader(data);
            bool failed = false;
            try {
                if (data.startsWith('S'))
                    reader.ReadString();
                else if (data.startsWith('B'))
                    reader.ReadBoolean();
                else if (data.startsWith('R'))
                    reader.BeginRecord();
                else
                    reader.ReadInteger();
            } catch (const EDesktopError&) {
                failed = true;
            }
            // The failing sample is printed when no exception came.
            QVERIFY2(failed, data.constData());
        }
    }

    // Two top-level records are written, the first with a nested record inside.
    void recordsBoundReadsAndSkipTheUnread() {
        TDesktopWriter writer;
        writer.BeginRecord();
        writer.WriteInteger(1);
        writer.BeginRecord(); // nested
        writer.WriteString(QStringLiteral("inner"));
        writer.WriteInteger(2);
        writer.EndRecord();
        writer.WriteInteger(3);
        writer.EndRecord();
        writer.BeginRecord();
        writer.WriteInteger(4);
        writer.EndRecord();

        TDesktopReader reader(writer.Data());
        reader.BeginRecord();
        QCOMPARE(reader.ReadInteger(), 1);
        reader.BeginRecord();
        // RecordDepth counts the records that are open, here the outer record and the inner one.
        QCOMPARE(reader.RecordDepth(), 2);
        QCOMPARE(reader.ReadString(), QStringLiteral("inner"));
        reader.EndRecord(); // skips the 2
        QCOMPARE(reader.ReadInteger(), 3);
        // Reading past the record's end fails even though more data follows.
        QVERIFY_THROWS_EXCEPTION(EDesktopError, reader.ReadInteger());
        // After the rejected read, the outer record can still be closed and reading goes on
        // normally.
        reader.EndRecord();
        reader.BeginRecord();
        QCOMPARE(reader.ReadInteger(), 4);
        reader.EndRecord();
        QVERIFY(reader.AtEnd());

        // Leaving a failed record from any depth continues after it.
        TDesktopReader again(writer.Data());
        again.BeginRecord();
        again.ReadInteger();
        again.BeginRecord();
        // Closes both open records and skips their unread rest, so the next record is the second
        // top-level one, which holds 4.
        again.LeaveRecordsTo(0);
        QCOMPARE(again.RecordDepth(), 0);
        again.BeginRecord();
        QCOMPARE(again.ReadInteger(), 4);
    }

    // A close without an open record throws, and Data() throws while a record is open, so the
    // writer cannot produce an unbalanced file.
    void unbalancedRecordsAreWriterErrors() {
        TDesktopWriter writer;
        QVERIFY_THROWS_EXCEPTION(EDesktopError, writer.EndRecord());
        writer.BeginRecord();
        QVERIFY_THROWS_EXCEPTION(EDesktopError, writer.Data());
    }

    void aDesktopFileTheDiskCannotHoldStaysAsItWas() {
        // a size limit stands in for a full disk, in a writable folder and in one that takes no
        // new files
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("test.DSK"));
        // The first write must succeed and gives the content that every later failed write must
        // leave in place.
        WriteDesktopFile(name, [](TDesktopWriter& writer) { writer.WriteInteger(1); });
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray old = file.readAll();
        file.close();
        const std::string noProtection = WriteProtectionUnavailable();
        for (const bool closedFolder : {false, true}) {
            // The closed-folder pass runs only where write protection is available.
            if (closedFolder && !noProtection.empty())
                continue;
            std::optional<TClosedFolder> closed;
            if (closedFolder)
                closed.emplace(name);
            TSizeLimit limit(5000);
            platform::DialogRecorder recorder;
            WriteDesktopFile(name, [](TDesktopWriter& writer) {
                // 6000 characters exceed the 5000-byte limit.
                writer.WriteString(QString(6000, QLatin1Char('x')));
            });
            // Exactly one box must appear, with the general message first and the save failure's
            // text after it.
            QCOMPARE(recorder.Boxes().size(), size_t(1));
            QCOMPARE(recorder.Boxes()[0].text,
                     QStringLiteral("Konnte die Desktopdatei nicht erstellen!\rFehler beim "
                                    "Schreiben der Datei %1:\rDie Datei ist zu gro\u00DF\rDie "
                                    "Datei auf dem Datentr\u00E4ger ist unver\u00E4ndert.")
                         .arg(name));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        // Hidden files are listed too, so a leftover temporary file would fail this check.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("test.DSK")});
        // The skip comes after all checks, so the writable-folder pass still counts while the
        // report shows that the closed-folder pass did not run.
        if (!noProtection.empty())
            QSKIP(noProtection.c_str());
    }
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
