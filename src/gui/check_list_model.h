#pragma once
// A list model over the locus checklist of the workspace (dv::CheckList): one entry per
// locus and the last entry "Alle", each with a tick box. A tick toggled by the user (mouse
// or space bar) is written into the checklist and reported by tickToggled(), so that the
// main window can re-evaluate the selection; the ticks the core sets are shown after
// ticksChanged().
#include <QAbstractListModel>

namespace dv { struct CheckList; }

class CheckListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CheckListModel(dv::CheckList* list, QObject* parent = nullptr);

    // The entries were replaced (a file was read): the views read the list afresh.
    void refresh();
    // Only ticks may have changed: the views repaint the tick boxes.
    void ticksChanged();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void tickToggled(int row);

private:
    dv::CheckList* list_;
    int rows_ = 0;  // the entry count as the views last learnt it
};
