#pragma once
// The help window (F1): the genotype file format and what each result means, in short.
#include <QDialog>

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // The help text as HTML, in German like the rest of the window.
    static QString text();
};
