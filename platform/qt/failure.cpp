/*
 * Turns the exception being handled into a text and shows it in an error box, either at once or
 * from a zero-delay timer once the event loop is back. ErrorText picks the text by the exception's
 * type, building German texts for system, file and save failures. ShowFailureText keeps one box at
 * a time through a static flag.
 */
#include "platform/qt/failure.h"

#include "platform/qt/dialogs.h"
#include "platform/savefile.h"
#include "platform/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <exception>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

void ShowFailureText(const QString& text) {
    static bool showing = false;
    if (showing) {
        // a timer failing again behind the box: no second box above the first
        MessageBeep(BeepKind::Exclamation);
        return;
    }
    // The guard clears the flag whether MessageBox returns or throws, so a later failure can show
    // its box again.
    struct Showing {
        Showing() { showing = true; }
        ~Showing() { showing = false; }
    } box;
    MessageBeep(BeepKind::Exclamation);
    MessageBox(BoxKind::Error, text, static_cast<Buttons>(Button::Ok));
}

} // namespace

QString CurrentFailureText() {
    try {
        // Rethrowing is only valid inside a catch block; with no exception being handled, throw;
        // calls std::terminate.
        throw;
    } catch (const std::exception& error) {
        return ErrorText(error);
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

void ShowFailure() {
    ShowFailureText(CurrentFailureText());
}

void EndFailedEvent(QEvent* event) {
    event->setAccepted(event->type() != QEvent::Close);
}

void ShowFailureLater() {
    // The text is taken here, inside the catch block, because the exception is gone by the time
    // the timer fires.
    const QString text = CurrentFailureText();
    QTimer::singleShot(0, QCoreApplication::instance(), [text] { ShowFailureText(text); });
}

} // namespace platform

QString SystemErrorReason(int code) {
    return QString::fromStdString(platform::SystemErrorText(code));
}

QString FileErrorText(const QString& name, int code) {
    if (code == platform::NotAFileError && !name.isEmpty())
        return QStringLiteral("%1 ist keine Datei!").arg(name);
    const QString reason = SystemErrorReason(code);
    return name.isEmpty() ? reason : name + QStringLiteral(": ") + reason;
}

QString SaveFailureText(const platform::SaveFailure& failure, const QString& kept) {
    const QString name = QDir::toNativeSeparators(QFile::decodeName(failure.path.c_str()));
    // Untouched leaves the switch and is told as a plain file error; only the two outcomes that
    // may have harmed the file add kept, on a line of its own, and lines are separated by "\r".
    switch (failure.left) {
    case platform::SaveLeft::Untouched:
        break;
    case platform::SaveLeft::Unchanged:
        return QStringLiteral("Fehler beim Schreiben der Datei %1:\r%2\rDie Datei auf dem "
                              "Datentr\u00E4ger ist unver\u00E4ndert.")
            .arg(name, SystemErrorReason(failure.error));
    case platform::SaveLeft::Unconfirmed:
        return QStringLiteral("Fehler beim Schreiben der Datei %1:\r%2\rDie Datei auf dem "
                              "Datentr\u00E4ger ist m\u00F6glicherweise besch\u00E4digt: Ihr "
                              "alter Inhalt wurde zur\u00FCckgeschrieben, doch der "
                              "Datentr\u00E4ger hat das nicht best\u00E4tigt.")
                   .arg(name, SystemErrorReason(failure.error)) +
               (kept.isEmpty() ? QString() : QStringLiteral("\r") + kept);
    case platform::SaveLeft::Damaged:
        return QStringLiteral("Fehler beim Schreiben der Datei %1:\r%2\rDie Datei auf dem "
                              "Datentr\u00E4ger ist besch\u00E4digt!")
                   .arg(name, SystemErrorReason(failure.error)) +
               (kept.isEmpty() ? QString() : QStringLiteral("\r") + kept);
    }
    return FileErrorText(name, failure.error);
}

QString ErrorText(const std::exception& error) {
    // Checked first because ESaveError is itself a std::system_error and would otherwise be told
    // as a plain file error, without what became of the file.
    if (const auto* save = dynamic_cast<const platform::ESaveError*>(&error))
        return SaveFailureText(save->Failure(), QString::fromUtf8(save->Kept()));
    const QString text = QString::fromLocal8Bit(error.what());
    const auto* system = dynamic_cast<const std::system_error*>(&error);
    // Error numbers of other categories are not errno values, so the exception's own text stands.
    if (!system || (system->code().category() != std::generic_category() &&
                    system->code().category() != std::system_category()))
        return text;
    if (const auto* file = dynamic_cast<const std::filesystem::filesystem_error*>(&error))
        return FileErrorText(QString::fromStdString(file->path1().string()),
                             system->code().value());
    // what() is "name: English reason"; the name stays, the reason is told in German.
    QString name = text;
    const QString english = QString::fromLocal8Bit(system->code().message());
    if (name.endsWith(english))
        name.chop(english.size());
    while (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return FileErrorText(name, system->code().value());
}
