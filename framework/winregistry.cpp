/*
 * Keeps settings in a platform::Settings store, one key per section below the base key path. The
 * constructor opens a write batch and the destructor closes it, so every write made through one
 * object reaches the settings file together when the object is freed. Key and ident names pass
 * through the ANSI conversion, while text values are stored as UTF-8 bytes. Reads turn any
 * SettingsError into the default. Writes send their errors to WriteFailed, which tells the user
 * only about the first.
 */
#include "framework/winregistry.h"

#include "framework/utils.h"
#include "platform/qt/ansi.h"
#include "platform/settings.h"

TWinRegistry::TWinRegistry(const QString& keyPath)
    : TWinRegistry(platform::Settings::user(), keyPath) {}

TWinRegistry::TWinRegistry(platform::Settings& store, const QString& keyPath)
    : store_(store), keyPath_(keyPath) {
    // Settings are written in bursts (all windows at close); one file write serves them all.
    store_.beginBatch();
    try {
        store_.createKey(platform::QStringToAnsi(keyPath_));
    } catch (const platform::SettingsError&) {
        // Only an unusable key path fails here; its writes fail alike and are reported.
    }
}

TWinRegistry::~TWinRegistry() {
    try {
        // Closing the batch is where the delayed writes reach the file; a failure here is reported
        // like any other write, and it is the only report when no earlier write failed.
        store_.endBatch();
    } catch (const platform::SettingsError& error) {
        WriteFailed(error);
    }
}

// The section key is the base path, a backslash and the section: base "A" and section "B" give
// "A\B", converted as a whole to ANSI.
std::string TWinRegistry::SectionKey(const QString& section) const {
    return platform::QStringToAnsi(keyPath_ + QLatin1Char('\\') + section);
}

QString TWinRegistry::ReadString(const QString& section, const QString& ident,
                                 const QString& defaultValue) {
    try {
        const auto value = store_.readText(SectionKey(section), platform::QStringToAnsi(ident));
        // Text is decoded as UTF-8, matching the toStdString in WriteString; an empty optional
        // means the value is missing or has another type.
        return value ? QString::fromStdString(*value) : defaultValue;
    } catch (const platform::SettingsError&) {
        return defaultValue;
    }
}

int32_t TWinRegistry::ReadInteger(const QString& section, const QString& ident,
                                  int32_t defaultValue) {
    try {
        const auto value = store_.readInteger(SectionKey(section), platform::QStringToAnsi(ident));
        return value.value_or(defaultValue);
    } catch (const platform::SettingsError&) {
        return defaultValue;
    }
}

bool TWinRegistry::ReadBool(const QString& section, const QString& ident, bool defaultValue) {
    try {
        const auto value = store_.readInteger(SectionKey(section), platform::QStringToAnsi(ident));
        // Any nonzero integer reads as true, not only the 1 that WriteBool stores.
        return value ? *value != 0 : defaultValue;
    } catch (const platform::SettingsError&) {
        return defaultValue;
    }
}

void TWinRegistry::WriteString(const QString& section, const QString& ident, const QString& value) {
    try {
        // Only the value keeps every character as UTF-8; section and ident go through the ANSI
        // conversion.
        store_.writeText(SectionKey(section), platform::QStringToAnsi(ident), value.toStdString());
    } catch (const platform::SettingsError& error) {
        WriteFailed(error);
    }
}

void TWinRegistry::WriteInteger(const QString& section, const QString& ident, int32_t value) {
    try {
        store_.writeInteger(SectionKey(section), platform::QStringToAnsi(ident), value);
    } catch (const platform::SettingsError& error) {
        WriteFailed(error);
    }
}

void TWinRegistry::WriteBool(const QString& section, const QString& ident, bool value) {
    // Booleans are stored as the integers 0 and 1 and read back by ReadBool.
    WriteInteger(section, ident, value ? 1 : 0);
}

void TWinRegistry::EraseSection(const QString& section) {
    try {
        store_.deleteKey(SectionKey(section));
    } catch (const platform::SettingsError& error) {
        WriteFailed(error);
    }
}

void TWinRegistry::WriteFailed(const std::exception& error) {
    // Settings are written in bursts (at close); one message tells the user they are lost.
    if (writeFailed_)
        return;
    // The flag is never reset, so later failures of this object, the one in the destructor
    // included, show no further message.
    writeFailed_ = true;
    ShowError(QStringLiteral("Die Einstellungen können nicht gespeichert werden:\r\n%1")
                  .arg(ErrorText(error)));
}
