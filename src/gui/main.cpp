// The desktop program: one main window, run until it is closed. A genotype file named
// on the command line is opened at start.
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include "gui/tform1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Where the window's size and place, the splitters, the last folder and the files
    // opened last are remembered between runs (~/.config/Dornaveltis/dornaveltis.conf).
    QApplication::setOrganizationName(QStringLiteral("Dornaveltis"));
    QApplication::setApplicationName(QStringLiteral("dornaveltis"));
    QApplication::setDesktopFileName(QStringLiteral("org.dornaveltis.Dornaveltis"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.dornaveltis.Dornaveltis")));
    // The program speaks German; so do the toolkit's own dialogs where their
    // translations are installed.
    QTranslator toolkit;
    if (toolkit.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkit);
    TForm1 form1;
    form1.show();
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        const QString file = args.at(1);
        QTimer::singleShot(0, &form1, [&form1, file] { form1.openFile(file); });
    }
    return app.exec();
}
