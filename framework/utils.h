// Shared helpers: error boxes and the lookup of bitmap and table files.
#pragma once

#include <QString>

#include "platform/qt/failure.h"

class QImage;
class QKeyEvent;

// Configured directories (no trailing "/"); set by the main window from its settings.
extern QString BitmapDir;
extern QString TableDir;
// Some window opened the help.
extern bool HelpUsed;

// Opens the help topic context and notes that help was used, so that it is closed at exit.
void ShowHelpTopic(int context);
// F1 opens the help topic context; true when the key was F1.
bool HelpKey(const QKeyEvent* event, int context);

// An exclamation beep, then an error box with the single button OK.
void ShowError(const QString& msg);
// The same with a printf-style format (strings as UTF-8).
void ShowErrorFmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// An exclamation beep, then a warning box with the single button OK.
void ShowWarning(const QString& msg);

// The first that exists: name itself, "Bitmaps/" + name, "../Bitmaps/" + name; otherwise
// BitmapDir + "/" + name, also when that does not exist.
QString FindBitmapFile(const QString& name);
// The same with "Tables" and TableDir.
QString FindTableFile(const QString& name);
// The picture in the file at path: only a file is read, and never waited for (a named pipe, a
// device), at most as many bytes as the toolkit would decode. 0, or why there is none:
// platform::NotAFileError, EFBIG, a system error number, or EINVAL for content that is no picture.
int LoadImageFile(const QString& path, QImage& image);
// The bare file name when name lies directly in BitmapDir (compared case-sensitively).
QString MakeBitmapPathRelative(const QString& name);
QString MakeTablePathRelative(const QString& name);

// Whether the text holds a line break or another character below 32: no line of a file holds it.
bool HoldsControlCode(const QString& text);
// A file name a line of the project file can hold: no control character, and only characters
// of its Windows-1252 text. For another the user is told: false.
bool CheckFileNameOnLine(const QString& name);
