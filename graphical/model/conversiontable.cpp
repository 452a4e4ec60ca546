/*
 * Holds a named conversion table, either as its own lines or as a reference to an external table
 * file, and moves it between text lines, the editor, the table file and the engine.
 * CreateFromLines reads the form that SaveToLines writes: a "Name=" line, then either one
 * "Extern=" line or the escaped table lines. An external table holds no lines until LoadExternal
 * reads its file, and FreeExternal drops them again. LoadIntoEngine passes whatever lines are held
 * at that moment. The file dialog is a replaceable function object that SelectExternalFile calls.
 */
#include "graphical/model/conversiontable.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "framework/utils.h"
#include "graphical/model/projecttext.h"
#include "platform/qt/ansi.h"
#include "platform/qt/dialogs.h"
#include "platform/system.h"

const char* const TableClipboardFormat = "Tavrissel plus Table";

namespace {

// Converts the ANSI std::string names kept by the model to QString for Qt file lookups and
// messages.
QString Ansi(const std::string& text) {
    return platform::AnsiToQString(text);
}

// True only when the name, resolved through FindTableFile, is an existing regular file; a
// directory or a missing path gives false.
bool TableFileExists(const std::string& name) {
    return QFileInfo(FindTableFile(Ansi(name))).isFile();
}

} // namespace

// Returns an empty optional when the user cancels or the dialog yields no file, else the first
// selected path. SelectExternalFile gives up when this object is empty.
std::function<std::optional<QString>(const QString&, const QString&)>
    TConversionTable::dlgOpenTable = [](const QString& directory, const QString& file) {
        QFileDialog dialog(platform::DialogOwner(),
                           QStringLiteral("Verweis einf\xFCgen auf Tabelle"), directory,
                           platform::QtFileFilter(QStringLiteral("Alle Dateien (*.*)|*.*")));
        // Only a single existing file can be accepted, and the current reference is preselected.
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.selectFile(file);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::optional<QString>();
        return std::optional<QString>(dialog.selectedFiles().first());
    };

std::unique_ptr<TConversionTable> TConversionTable::CreateExternal(const std::string& name) {
    auto table = std::make_unique<TConversionTable>();
    table->IsInternal = false;
    table->Name = name;
    return table;
}

std::unique_ptr<TConversionTable> TConversionTable::CreateInternal(const std::string& name) {
    auto table = std::make_unique<TConversionTable>();
    table->Name = name;
    // An internal table gets a Lines vector even when it is empty, because SetLines refuses to
    // write into a table without one.
    table->Lines = std::make_unique<TLines>();
    return table;
}

std::unique_ptr<TConversionTable> TConversionTable::CreateFromLines(const TLines& lines) {
    // Input without a leading name line still yields an empty internal table with a placeholder
    // name, so the caller never gets null.
    if (lines.empty() || !lines[0].starts_with("Name="))
        return CreateInternal("Tabelle ???");
    // The whole name: a table's name is its label and must not be cut.
    const std::string name = lines[0].substr(5);
    // Only the second line decides the kind: "Name=A" followed by "Extern=x.tab" makes an external
    // table referring to x.tab, and any later lines are not read.
    if (lines.size() > 1 && lines[1].starts_with("Extern=")) {
        auto table = CreateExternal(name);
        table->ExternFile = lines[1].substr(7);
        // A missing file is reported, but the reference is kept, so the table still saves as it
        // was read.
        if (!TableFileExists(table->ExternFile))
            ShowError(QStringLiteral("Tabelle %1: ung\xFCltige externe Tabellendatei:\r%2")
                          .arg(MessageQuote(table->Name), MessageQuote(table->ExternFile)));
        return table;
    }
    auto table = CreateInternal(name);
    // Every line from index 1 on is unescaped; SaveToLines escapes a first line starting with
    // "Extern=", so it comes back as a table line and not as a reference.
    for (size_t i = 1; i < lines.size(); ++i)
        table->Lines->push_back(UnescapeTextLine(lines[i]));
    return table;
}

// Appends this table's lines to the caller's list; a null target writes nothing.
void TConversionTable::SaveToLines(TLines* lines) const {
    if (!lines)
        return;
    TLines text;
    text.push_back("Name=" + Name);
    if (!IsInternal) {
        text.push_back("Extern=" + ExternFile);
    } else if (Lines) {
        for (size_t i = 0; i < Lines->size(); ++i) {
            // A first line reading like a reference stays a table line.
            const bool looksExternal = i == 0 && (*Lines)[i].starts_with("Extern=");
            text.push_back(EscapeTextLine((*Lines)[i], looksExternal));
        }
    }
    lines->insert(lines->end(), text.begin(), text.end());
}

// An absent or empty Lines leaves target untouched, so the caller keeps its previous content.
void TConversionTable::GetLines(TLines& target) const {
    if (Lines && !Lines->empty())
        target = *Lines;
}

// Returns true only when the lines really changed. An external table without loaded lines, a null
// source or an identical source leaves everything as it was.
bool TConversionTable::SetLines(const TLines* source) {
    // An empty source empties the table: the user cleared the editor.
    if (!Lines || !source || *source == *Lines)
        return false;
    *Lines = *source;
    return true;
}

void TConversionTable::SetExternFile(const std::string& name) {
    ExternFile = name;
    if (!TableFileExists(name))
        ShowError(QStringLiteral("Ung\xFCltige Tabellendatei %1!").arg(Ansi(name)));
}

bool TConversionTable::SelectExternalFile() {
    if (!dlgOpenTable)
        return false;
    const std::optional<QString> chosen = dlgOpenTable(TableDir, Ansi(ExternFile));
    if (!chosen)
        return false;
    // The chosen path is resolved the same way as a stored reference, so this check matches what
    // LoadExternal will read later.
    const QString path = FindTableFile(*chosen);
    if (!QFileInfo(path).isFile()) {
        ShowError(QStringLiteral("Ung\xFCltige Tabellendatei %1!").arg(*chosen));
        return false;
    }
    // Outside the table directory the reference keeps its path.
    const QString stored = MakeTablePathRelative(path);
    // A name refused here leaves ExternFile unchanged.
    if (!CheckFileNameOnLine(stored))
        return false;
    ExternFile = platform::QStringToAnsi(stored);
    return true;
}

// An internal table needs no loading and reports success. An external one has its whole file split
// into Lines; on a read error Lines stays as it was and false is returned.
bool TConversionTable::LoadExternal() {
    if (IsInternal)
        return true;
    // Only a file is read, and never waited for (a named pipe, a device).
    std::string bytes;
    if (const int error = platform::ReadWholeFile(
            QFile::encodeName(FindTableFile(Ansi(ExternFile))).toStdString(), bytes)) {
        ShowError(QStringLiteral("Fehler beim Laden der externen Tabellendatei:\r%1")
                      .arg(error == platform::NotAFileError ? FileErrorText(Ansi(ExternFile), error)
                                                            : Ansi(ExternFile)));
        return false;
    }
    Lines = std::make_unique<TLines>(SplitLines(bytes));
    return true;
}

// Trailing tabs, spaces and line breaks are cut. If nothing remains, the engine is not called and
// the load counts as a success. Otherwise only an engine result of 1 means success.
bool TConversionTable::LoadIntoEngine(EngineHandle engine) const {
    std::string text = Lines ? JoinLines(*Lines) : std::string();
    while (!text.empty() && (text.back() == '\t' || text.back() == '\n' || text.back() == '\r' ||
                             text.back() == ' '))
        text.pop_back();
    if (text.empty())
        return true;
    return MoltraneLoadTable(engine, Name.c_str(), text.c_str()) == 1;
}

// Drops lines read from an external file; the lines of an internal table are the table itself and
// stay.
void TConversionTable::FreeExternal() {
    if (!IsInternal)
        Lines.reset();
}
