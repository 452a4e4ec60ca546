// Lookup tables: their text, table files and the load into the engine.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "engine/include/quendal32.h"
#include "framework/utils.h"
#include "graphical/model/projecttext.h"
#include "graphical/model/conversiontable.h"
#include "platform/qt/dialogs.h"

namespace {

// Serialises into a fresh list on every call: SaveToLines appends to what the list already holds,
// as internalTableRoundTrips checks, so reusing one list would mix two outputs.
TLines Saved(const TConversionTable& table) {
    TLines lines;
    table.SaveToLines(&lines);
    return lines;
}

// Joins the saved lines into one text and splits it again, the way a project file is written and
// read back, then builds a new table from the result; the caller owns the returned table.
std::unique_ptr<TConversionTable> Reloaded(const TConversionTable& table) {
    return TConversionTable::CreateFromLines(SplitLines(JoinLines(Saved(table))));
}

// QVERIFY returns from this helper when the open fails, so nothing is written and the test is
// marked failed while the caller carries on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Keeps only the text of each recorded box, in the order shown, so a whole sequence of messages
// can be compared with one QCOMPARE.
QStringList BoxTexts(const platform::DialogRecorder& recorder) {
    QStringList texts;
    for (const auto& box : recorder.Boxes())
        texts << box.text;
    return texts;
}

// Length of the code image after compiling an empty project with the given table.
int CodeLengthWith(const TConversionTable* table, bool* loaded = nullptr) {
    // The table is loaded after compiling and before MoltraneCompilerDone, so its data counts in
    // the code image measured afterwards; the length is read before the handle is destroyed.
    EngineHandle engine = MoltraneCreate();
    MoltraneCompilerInit(engine);
    MoltraneCompile(engine);
    // Without a table nothing is loaded and the result counts as success, which gives the baseline
    // length.
    const bool ok = table ? table->LoadIntoEngine(engine) : true;
    if (loaded)
        *loaded = ok;
    MoltraneCompilerDone(engine);
    const int length = MoltraneGetCodeLength(engine);
    MoltraneDestroy(engine);
    return length;
}

} // namespace

class TestConversionTable : public QObject {
    Q_OBJECT

    QTemporaryDir workDir_;

private slots:
    // Relative table file names resolve against the current directory, so each run works in its
    // own temporary directory.
    void initTestCase() { QVERIFY(QDir::setCurrent(workDir_.path())); }
    // TableDir is global and shared by all tests; clearing it after each one keeps a directory set
    // by one test out of the next.
    void cleanup() { TableDir.clear(); }

    // The first line carries the name and every later line is kept verbatim as a table line, blank
    // and indented ones included.
    void internalTableRoundTrips() {
        const TLines text = {"Name=Kennlinie", "1", "", "  -7",
                             "0x1F ; \xB0"
                             "C"};
        auto table = TConversionTable::CreateFromLines(text);
        QVERIFY(table->IsInternal);
        QCOMPARE(table->Name, std::string("Kennlinie"));
        // Lines holds the four lines after the name line, unchanged.
        QCOMPARE(*table->Lines, TLines(text.begin() + 1, text.end()));
        QCOMPARE(Saved(*table), text);
        TLines appended = {"vorher"};
        table->SaveToLines(&appended);
        // The five saved lines follow the one line already there: 1 + 5 = 6.
        QCOMPARE(appended.size(), text.size() + 1);
        // A null target must be accepted and do nothing.
        table->SaveToLines(nullptr);

        auto empty = TConversionTable::CreateInternal("Leer");
        QCOMPARE(Saved(*empty), TLines{"Name=Leer"});
        // The reloaded text holds only the name line, so the reloaded table has no lines.
        QVERIFY(Reloaded(*empty)->Lines->empty());
    }

    // Table lines that look like an external reference or a section end must not be read as such
    // after saving, and a reload must give back the same lines and the same saved text.
    void markerLikeLinesStayTableLines() {
        auto table = TConversionTable::CreateInternal("T");
        *table->Lines = {"Extern=daten.tab", "#TABLE_END", "#CELL_END", "\x1B", "Extern=x"};
        const TLines saved = Saved(*table);
        // saved[0] is the name line, so saved[1] is the first table line; written as it stands, it
        // would read back as an external reference.
        QVERIFY(saved[1].rfind("Extern=", 0) != 0);
        // The same text at index 5, not right after the name line, is saved unchanged.
        QCOMPARE(saved[5], std::string("Extern=x"));
        QVERIFY(std::find(saved.begin(), saved.end(), "#TABLE_END") == saved.end());
        auto again = Reloaded(*table);
        QVERIFY(again->IsInternal);
        QCOMPARE(*again->Lines, *table->Lines);
        QCOMPARE(Saved(*again), saved);
    }

    void tablesTravelThroughTheClipboard() {
        auto table = TConversionTable::CreateFromLines({"Name=T", "#TABLE_END", "1"});
        CopyLinesToClipboard(TableClipboardFormat, Saved(*table));
        TLines pasted;
        // The copy used TableClipboardFormat; the paste asks by format name and is expected to
        // find the same lines.
        QVERIFY(PasteLinesFromClipboard("Tavrissel plus Table", pasted));
        auto copy = TConversionTable::CreateFromLines(pasted);
        QCOMPARE(copy->Name, table->Name);
        QCOMPARE(*copy->Lines, *table->Lines);
    }

    void namesAreKeptWhole() {
        // 150 letters followed by "=Ende": the name must come back neither cut short nor split at
        // its '='.
        const std::string name = std::string(150, 'n') + "=Ende";
        auto table = TConversionTable::CreateInternal(name);
        QCOMPARE(Reloaded(*table)->Name, name);
    }

    // Without a leading name line the whole text is dropped: an internal table with the
    // placeholder name and no lines, the same as for empty input.
    void textWithoutNameGivesTheEmptyTable() {
        auto table = TConversionTable::CreateFromLines({"Titel=x", "1", "2"});
        QVERIFY(table->IsInternal);
        QCOMPARE(table->Name, std::string("Tabelle ???"));
        QVERIFY(table->Lines->empty());
        QCOMPARE(TConversionTable::CreateFromLines({})->Name, std::string("Tabelle ???"));
    }

    void linesAreReplacedOnlyWhenChanged() {
        auto table = TConversionTable::CreateFromLines({"Name=T", "1", "2"});
        const TLines same = {"1", "2"};
        const TLines other = {"3"};
        const TLines none;
        // SetLines reports true only when the content changes; a null pointer counts as no change
        // and keeps the lines.
        QVERIFY(!table->SetLines(&same));
        QVERIFY(!table->SetLines(nullptr));
        QCOMPARE(*table->Lines, same);
        QVERIFY(table->SetLines(&other));
        TLines copy = {"alt"};
        // GetLines replaces the caller's content rather than appending to it: "alt" is gone.
        table->GetLines(copy);
        QCOMPARE(copy, other);
        // An emptied editor empties the table.
        QVERIFY(table->SetLines(&none));
        QVERIFY(table->Lines->empty());
        QVERIFY(!table->SetLines(&none));

        auto external = TConversionTable::CreateExternal("E");
        // An external table has no lines to set: SetLines refuses, and GetLines leaves the target
        // as it was.
        QVERIFY(!external->SetLines(&other));
        copy = {"alt"};
        external->GetLines(copy);
        QCOMPARE(copy, TLines{"alt"});
    }

    void externalReferencesAreFoundAgain() {
        QTemporaryDir tables, elsewhere;
        // TableDir is where the file dialog starts and the directory that shortens a chosen path
        // to a bare name.
        TableDir = tables.path();
        // One file uses CRLF line ends and one LF; both must read as lines without line-end
        // characters.
        WriteFile(tables.filePath("kurve.tab"), "1\r\n2\r\n3\r\n");
        WriteFile(elsewhere.filePath("fremd.tab"), "4\n5\n");

        platform::DialogRecorder recorder;
        auto table = TConversionTable::CreateFromLines({"Name=K", "Extern=kurve.tab"});
        QVERIFY(!table->IsInternal);
        // Creating from text does not read the file: Lines stays null until LoadExternal, and no
        // message is shown.
        QVERIFY(!table->Lines);
        QCOMPARE(Saved(*table), (TLines{"Name=K", "Extern=kurve.tab"}));
        QVERIFY(recorder.Boxes().empty());

        // Picked outside the table directory: stored with its path.
        TConversionTable::dlgOpenTable = [&](const QString& directory, const QString& file) {
            // The checks run in an inner lambda because a failing QCOMPARE returns without a
            // value, which the outer lambda's optional return type would not allow.
            [&] {
                QCOMPARE(directory, tables.path());
                QCOMPARE(file, QStringLiteral("kurve.tab"));
            }();
            return std::optional<QString>(elsewhere.filePath("fremd.tab"));
        };
        QVERIFY(table->SelectExternalFile());
        QCOMPARE(table->ExternFile, elsewhere.filePath("fremd.tab").toStdString());
        auto again = Reloaded(*table);
        QCOMPARE(again->ExternFile, table->ExternFile);
        // LoadExternal reads the file by the stored full path; FreeExternal sets Lines back to
        // null.
        QVERIFY(again->LoadExternal());
        QCOMPARE(*again->Lines, (TLines{"4", "5"}));
        again->FreeExternal();
        QVERIFY(!again->Lines);

        // Picked inside: the bare name.
        TConversionTable::dlgOpenTable = [&](const QString&, const QString&) {
            return std::optional<QString>(tables.filePath("kurve.tab"));
        };
        QVERIFY(table->SelectExternalFile());
        QCOMPARE(table->ExternFile, std::string("kurve.tab"));

        // Cancelled, or a file that vanished.
        TConversionTable::dlgOpenTable = [](const QString&, const QString&) {
            return std::optional<QString>();
        };
        // A cancelled dialog refuses without a message and keeps the stored name.
        QVERIFY(!table->SelectExternalFile());
        TConversionTable::dlgOpenTable = [&](const QString&, const QString&) {
            return std::optional<QString>(tables.filePath("weg.tab"));
        };
        // A chosen file that does not exist is refused with one message giving its full path, and
        // ExternFile keeps "kurve.tab".
        QVERIFY(!table->SelectExternalFile());
        QCOMPARE(table->ExternFile, std::string("kurve.tab"));
        QCOMPARE(
            BoxTexts(recorder),
            QStringList{
                QString::fromUtf8("Ungültige Tabellendatei %1!").arg(tables.filePath("weg.tab"))});
        recorder.Clear();

        // A file whose name the project file cannot hold on one line is refused.
        const QString broken = QStringLiteral("zwei\n#TABLE_END.tab");
        WriteFile(tables.filePath(broken), "6\n");
        TConversionTable::dlgOpenTable = [&](const QString&, const QString&) {
            return std::optional<QString>(tables.filePath(broken));
        };
        QVERIFY(!table->SelectExternalFile());
        QCOMPARE(table->ExternFile, std::string("kurve.tab"));
        QCOMPARE(BoxTexts(recorder),
                 QStringList{QString::fromUtf8("Der Dateiname %1 enthält einen Zeilenumbruch oder "
                                               "ein anderes Steuerzeichen!")
                                 .arg(broken)});
    }

    void namesTheProjectTextCannotHoldAreRefused() {
        QTemporaryDir tables;
        TableDir = tables.path();
        platform::DialogRecorder recorder;
        auto table = TConversionTable::CreateExternal("K");
        QString chosen;
        TConversionTable::dlgOpenTable = [&](const QString&, const QString&) {
            return std::optional<QString>(tables.filePath(chosen));
        };

        // Windows-1252 holds an umlaut: the name reads back and finds the file.
        chosen = QString::fromUtf8("Käfer.tab");
        WriteFile(tables.filePath(chosen), "7\n");
        QVERIFY(table->SelectExternalFile());
        auto again = Reloaded(*table);
        QVERIFY(again->LoadExternal());
        QCOMPARE(*again->Lines, TLines{"7"});

        // It holds no Cyrillic letter and nothing beyond the basic plane.
        const std::string before = table->ExternFile;
        // Each name is refused with the same message and the stored name kept; the recorder is
        // cleared after each so every pass sees exactly one box.
        for (const char* name : {"Жук.tab", "Noten\U0001F3B5.tab"}) {
            chosen = QString::fromUtf8(name);
            WriteFile(tables.filePath(chosen), "8\n");
            QVERIFY(!table->SelectExternalFile());
            QCOMPARE(table->ExternFile, before);
            QCOMPARE(BoxTexts(recorder),
                     QStringList{QString::fromUtf8("Der Dateiname %1 enthält Zeichen, die in der "
                                                   "Projektdatei nicht gespeichert werden können!")
                                     .arg(chosen)});
            recorder.Clear();
        }
    }

    void missingTableFilesAreReported() {
        QTemporaryDir tables;
        TableDir = tables.path();
        platform::DialogRecorder recorder;
        auto table = TConversionTable::CreateFromLines({"Name=K", "Extern=fehlt.tab"});
        QCOMPARE(table->ExternFile, std::string("fehlt.tab"));
        // SetExternFile stores the new name even though the file is invalid, and reports it.
        table->SetExternFile("auch.tab");
        QCOMPARE(table->ExternFile, std::string("auch.tab"));
        // Three boxes in order: the missing reference found while creating, the invalid file
        // passed to SetExternFile, and the failed load; the first and last put the file name after
        // a carriage return.
        QVERIFY(!table->LoadExternal());
        QCOMPARE(BoxTexts(recorder),
                 (QStringList{
                     QString::fromUtf8("Tabelle K: ungültige externe Tabellendatei:\rfehlt.tab"),
                     QString::fromUtf8("Ungültige Tabellendatei auch.tab!"),
                     QStringLiteral("Fehler beim Laden der externen Tabellendatei:\rauch.tab")}));
    }

    void tablesLoadIntoTheEngine() {
        const int base = CodeLengthWith(nullptr);
        auto table = TConversionTable::CreateFromLines({"Name=T", "1", "2", "-1", " ", ""});
        bool loaded = false;
        // Of six lines, three are blank or whitespace; the load must succeed and lengthen the code
        // image by exactly 6 over the baseline.
        QCOMPARE(CodeLengthWith(table.get(), &loaded), base + 6);
        QVERIFY(loaded);

        // Blank lines only: nothing for the engine, which is never called.
        auto blank = TConversionTable::CreateFromLines({"Name=B", "  ", "", "\t"});
        // With a null engine handle, a table of blank lines and an empty table must both still
        // report success.
        QVERIFY(blank->LoadIntoEngine(nullptr));
        QVERIFY(TConversionTable::CreateInternal("L")->LoadIntoEngine(nullptr));

        auto bad = TConversionTable::CreateFromLines({"Name=F", "1", "x", "2"});
        // A line that is not a number makes the load fail; the returned length is not checked.
        CodeLengthWith(bad.get(), &loaded);
        QVERIFY(!loaded);
    }
};

QTEST_MAIN(TestConversionTable)
#include "tst_conversiontable.moc"
