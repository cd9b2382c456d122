/*
 * Sets up a top-level window that holds the workspace by reference, so the workspace must outlive
 * it.
 */
#include "export/tform2.h"

TForm2::TForm2(dv::Workspace& ws, QWidget* parent) : QWidget(parent, Qt::Window), ws_(ws) {
    setWindowTitle("Form2");
}
