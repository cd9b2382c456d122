// The desktop program: one main window, run until it is closed.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "gui/tform1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program speaks German; so do the toolkit's own dialogs where their
    // translations are installed.
    QTranslator toolkit;
    if (toolkit.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkit);
    TForm1 form1;
    form1.show();
    return app.exec();
}
