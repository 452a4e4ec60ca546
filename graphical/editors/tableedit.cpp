/*
 * Edits a conversion table's lines as text in an MDI child window bound to at most one table
 * through table_. SetTable binds the table, retitles the window and loads its lines. GetLines and
 * SetLines pass the lines between the editor and the project, and do nothing without a bound
 * table. UpdateAspekt acts only on notices that carry the bound table's number. The desktop record
 * stores that number so LoadOwnDesktop can find the table again in the project.
 */
#include "graphical/editors/tableedit.h"

#include <QMdiArea>

#include "framework/desktop.h"
#include "graphical/model/conversiontable.h"
#include "graphical/model/quendalmodel.h"
#include "platform/qt/ansi.h"

TTableEditorForm::TTableEditorForm(TModel* model, QWidget* parent)
    : TTextEditForm(model, QStringLiteral("Tavrissel plus - Tabelle"), parent) {
    UpdateCaption();
}

void TTableEditorForm::SetTable(TConversionTable* table) {
    table_ = table;
    UpdateCaption();
    Load();
}

void TTableEditorForm::ShowAndFocus() {
    show();
    if (mdiArea())
        mdiArea()->setActiveSubWindow(this);
    Editor()->setFocus();
}

void TTableEditorForm::ModelAttached() {
    Load();
}

void TTableEditorForm::UpdateCaption() {
    QString caption = QStringLiteral("Tabelleneditor");
    if (table_)
        caption += QStringLiteral(" - %1").arg(MessageQuote(table_->Name));
    setWindowTitle(caption);
}

// Notices are matched by comparing their data with the bound table's Number, so notices about
// other tables pass by; with no table bound, every notice is ignored.
void TTableEditorForm::UpdateAspekt(int code, NotifyData data) {
    if (!table_ || data != table_->Number)
        return;
    if (code == nmTableRenamed)
        UpdateCaption();
    else if (code == nmTableDeleting) {
        // The table goes: its lines must not be written back into it.
        table_ = nullptr;
        DiscardChanges();
        close();
    }
}

bool TTableEditorForm::GetLines(TLines& lines) {
    return table_ && Project()->GetTableData(table_, lines);
}

void TTableEditorForm::SetLines(const TLines& lines) {
    if (table_)
        Project()->SetTableData(table_, lines);
}

void TTableEditorForm::SaveOwnDesktop(TDesktopWriter& writer) {
    // Zero stands for an editor with no table; on reading, LoadOwnDesktop treats any number not
    // above zero as not found and throws.
    writer.WriteInteger(table_ ? table_->Number : 0);
}

void TTableEditorForm::LoadOwnDesktop(TDesktopReader& reader) {
    const int32_t number = reader.ReadInteger();
    TQuendalModel* project = Project();
    SetTable(project && number > 0 ? project->FindTable(number) : nullptr);
    if (!table_)
        throw EDesktopError(QStringLiteral("Tabelle %1 nicht gefunden").arg(number));
}
