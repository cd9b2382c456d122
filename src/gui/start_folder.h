#pragma once
// Where the program's file dialogs start: in the folder of the data file open in the main
// window; while none is open, in the folder used last (remembered between runs); else in
// the home folder. Never in the folder the program was started from.
#include <QString>

// The data file now open in the main window (empty: none), as the status bar names it.
void SetOpenDataFile(const QString& path);
// The folder a file dialog starts in. settingsKey names the folder remembered for this
// kind of dialog, used while no data file is open.
QString StartFolder(const QString& settingsKey = QStringLiteral("dateien/ordner"));
// What a dialog offers at start: the name its field already holds (a full path, or a name
// placed in the start folder); else the folder of besideFile (a file chosen with it, such
// as the file a population map belongs to); else the start folder itself.
QString StartPath(const QString& current = QString(), const QString& besideFile = QString());
// Remembers the folder of a file chosen in a dialog under settingsKey.
void RememberFolderOf(const QString& chosenFile, const QString& settingsKey = QStringLiteral("dateien/ordner"));
