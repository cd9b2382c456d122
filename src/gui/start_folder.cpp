/*
 * Keeps the path of the open data file in one static string and derives from it where a file
 * dialog starts. SetOpenDataFile changes that string, StartFolder reads it back, StartPath builds
 * on StartFolder, and RememberFolderOf writes the setting StartFolder falls back on.
 */
#include "gui/start_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
// The main window is the only one that opens data files; the dialogs ask it here.
QString& OpenDataFile() {
    static QString path;
    return path;
}
}  // namespace

void SetOpenDataFile(const QString& path) { OpenDataFile() = path; }

QString StartFolder(const QString& settingsKey) {
    if (!OpenDataFile().isEmpty()) {
        const QFileInfo data(OpenDataFile());
        // The folder can vanish while its file is open; the remembered folder is then tried next.
        if (data.absoluteDir().exists()) return data.absolutePath();
    }
    const QString remembered = QSettings().value(settingsKey).toString();
    if (!remembered.isEmpty() && QDir(remembered).exists()) return QDir(remembered).absolutePath();
    return QDir::homePath();
}

QString StartPath(const QString& current, const QString& besideFile) {
    if (current.isEmpty()) {
        const QFileInfo beside(besideFile);
        return !besideFile.isEmpty() && beside.isAbsolute() && beside.absoluteDir().exists() ? beside.absolutePath()
                                                                                          : StartFolder();
    }
    if (QFileInfo(current).isAbsolute()) return current;
    return QDir(StartFolder()).filePath(current);
}

void RememberFolderOf(const QString& chosenFile, const QString& settingsKey) {
    // An empty name, as from a cancelled dialog, leaves the remembered folder unchanged.
    if (chosenFile.isEmpty()) return;
    QSettings().setValue(settingsKey, QFileInfo(chosenFile).absolutePath());
}
