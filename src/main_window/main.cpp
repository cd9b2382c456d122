// The desktop program: one main window, run until it is closed.
#include <QApplication>

#include "main_window/tform1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TForm1 form1;
    form1.show();
    return app.exec();
}
