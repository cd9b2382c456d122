#pragma once
// The export dialog (placeholder: the real dialog replaces this file).
#include <QWidget>

namespace dv { struct Workspace; }

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(dv::Workspace& ws, QWidget* parent = nullptr);

private:
    dv::Workspace& ws_;
};
