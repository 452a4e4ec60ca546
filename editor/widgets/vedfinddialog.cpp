/*
 * A find and replace dialog that drives one editor. The constructor builds the text fields, the
 * option boxes and the buttons, and each action button goes to Run with its own extra option bit.
 * Run checks both texts, converts them with QStringToAnsi and calls the editor's Replace inside
 * ReportingChange, so a change made by the replace is reported through OnChange. The result code
 * is kept in lastResult_ and a short message is put in the label. Editing the search text
 * re-enables the buttons through UpdateButtons.
 */
#include "editor/widgets/vedfinddialog.h"

#include "editor/vedexcept.h"
#include "editor/widgets/vededit.h"
#include "platform/qt/ansi.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/failure.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ved {

namespace {

// An empty text passes, and a single character outside the editor's character set fails the whole
// text.
bool AllAnsi(const QString& text) {
    for (QChar c : text)
        if (!platform::IsAnsiCharacter(c))
            return false;
    return true;
}

} // namespace

TVedFindDialog::TVedFindDialog(TVedCustomEditor* editor, bool replace, QWidget* parent)
    : QDialog(parent), editor_(editor) {
    setWindowTitle(replace ? QStringLiteral("Ersetzen") : QStringLiteral("Suchen"));
    auto* form = new QFormLayout;
    findEdit_ = new QLineEdit;
    findEdit_->setMaxLength(255);
    form->addRow(QStringLiteral("&Suchen nach:"), findEdit_);
    if (replace) {
        replaceEdit_ = new QLineEdit;
        replaceEdit_->setMaxLength(255);
        form->addRow(QStringLiteral("Ersetzen &durch:"), replaceEdit_);
    }
    matchCase_ = new QCheckBox(QStringLiteral("Gro\u00DF-/&Kleinschreibung beachten"));
    wholeWords_ = new QCheckBox(QStringLiteral("Nur &ganze W\u00F6rter"));
    backwards_ = new QCheckBox(QStringLiteral("&R\u00FCckw\u00E4rts suchen"));
    fromStart_ = new QCheckBox(QStringLiteral("Vom &Anfang an"));
    inSelection_ = new QCheckBox(QStringLiteral("Nur in der &Markierung"));
    result_ = new QLabel;

    auto* buttons = new QDialogButtonBox;
    findButton_ = buttons->addButton(QStringLiteral("&Weitersuchen"), QDialogButtonBox::ActionRole);
    findButton_->setDefault(true);
    ConnectCommand(findButton_, this, &TVedFindDialog::FindNext);
    if (replace) {
        replaceButton_ =
            buttons->addButton(QStringLiteral("&Ersetzen"), QDialogButtonBox::ActionRole);
        replaceAllButton_ =
            buttons->addButton(QStringLiteral("A&lle ersetzen"), QDialogButtonBox::ActionRole);
        ConnectCommand(replaceButton_, this, &TVedFindDialog::ReplaceOnce);
        ConnectCommand(replaceAllButton_, this, &TVedFindDialog::ReplaceAll);
    }
    buttons->addButton(QStringLiteral("Schlie\u00DFen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(findEdit_, &QLineEdit::textChanged, this, &TVedFindDialog::UpdateButtons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    for (QCheckBox* box : {matchCase_, wholeWords_, backwards_, fromStart_, inSelection_})
        layout->addWidget(box);
    layout->addWidget(result_);
    layout->addWidget(buttons);
    UpdateButtons();
}

// Maps each checked box to its search bit. The replace bits never come from here; Run adds them
// per button. For example, Match case and Backwards checked give 0x04 | 0x02 = 0x06.
int TVedFindDialog::Options() const {
    int options = 0;
    if (matchCase_->isChecked())
        options |= soMatchCase;
    if (wholeWords_->isChecked())
        options |= soWholeWords;
    if (backwards_->isChecked())
        options |= soBackwards;
    if (fromStart_->isChecked())
        options |= soFromScope;
    if (inSelection_->isChecked())
        options |= soInSelection;
    return options;
}

QString TVedFindDialog::ResultText() const {
    return result_->text();
}

// The flag only gates the two replace buttons, together with a non-empty search text; the find
// button ignores it.
void TVedFindDialog::SetReplaceEnabled(bool on) {
    replaceEnabled_ = on;
    UpdateButtons();
}

void TVedFindDialog::UpdateButtons() {
    const bool any = !findEdit_->text().isEmpty();
    findButton_->setEnabled(any);
    // A find-only dialog has no replace buttons, so both stay null and this one check guards both.
    if (replaceButton_) {
        replaceButton_->setEnabled(any && replaceEnabled_);
        replaceAllButton_->setEnabled(any && replaceEnabled_);
    }
}

void TVedFindDialog::FindNext() {
    Run(0);
}

void TVedFindDialog::ReplaceOnce() {
    Run(soReplaceOnce);
}

void TVedFindDialog::ReplaceAll() {
    Run(soReplaceAll);
}

// Does nothing once the dialog has no editor.
void TVedFindDialog::Run(int extraOptions) {
    if (!editor_)
        return;
    const QString find = findEdit_->text();
    const QString with = replaceEdit_ ? replaceEdit_->text() : QString();
    if (!AllAnsi(find) || !AllAnsi(with)) { // such a text can be neither found nor stored
        platform::MessageBeep(platform::BeepKind::Default);
        result_->setText(QStringLiteral("Zeichen nicht darstellbar"));
        lastResult_ = -1;
        return;
    }
    try {
        // The lambda captures by reference, so lastResult_ is set only when Replace returns. If
        // Replace throws, ReportingChange still reports the change and then passes the error on to
        // the catch below.
        editor_->ReportingChange([&] {
            lastResult_ = editor_->Replace(platform::QStringToAnsi(find),
                                           platform::QStringToAnsi(with), Options() | extraOptions);
        });
    } catch (const EEditorError& error) { // an editor without an error handler
        // The error code stands in as the result, and the early return leaves the from-start box
        // checked and the result label unchanged.
        lastResult_ = error.ErrorCode();
        platform::MessageBox(platform::BoxKind::Error, QString::fromLocal8Bit(error.what()),
                             static_cast<platform::Buttons>(platform::Button::Ok));
        return;
    }
    // the next search goes on from the match, not from the start again
    fromStart_->setChecked(false);
    // -1 means no match. Only replace-all with a positive count shows a number, for example three
    // replacements give "3 ersetzt"; a plain find, a single replace or a zero count clears the
    // label.
    if (lastResult_ == -1) {
        platform::MessageBeep(platform::BeepKind::Default);
        result_->setText(QStringLiteral("\"%1\" nicht gefunden").arg(find));
    } else if (extraOptions == soReplaceAll && lastResult_ > 0) {
        result_->setText(QStringLiteral("%1 ersetzt").arg(lastResult_));
    } else {
        result_->clear();
    }
}

} // namespace ved
