#pragma once
// A list model over the locus checklist of the workspace (dv::CheckList): one entry per
// locus and the last entry "Alle", each with a tick box. A tick toggled by the user (mouse
// or space bar) is written into the checklist and reported by tickToggled(), so that the
// main window can re-evaluate the selection; the ticks the core sets are shown after
// ticksChanged().
//
// A filter text shows only the loci whose name contains it (in any case), and "Alle"
// after them; the checklist itself keeps every entry, its order and its ticks.
#include <QAbstractListModel>
#include <QString>

#include <vector>

namespace dv { struct CheckList; }

class CheckListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CheckListModel(dv::CheckList* list, QObject* parent = nullptr);

    // The entries were replaced (a file was read): the views read the list afresh, under
    // the filter as it stands.
    void refresh();
    // Only ticks may have changed: the views repaint the tick boxes.
    void ticksChanged();

    // Shows the loci whose name contains text; an empty text shows every entry.
    void setFilter(const QString& text);
    const QString& filter() const { return filter_; }
    // The checklist entry shown in a row of the model.
    int entryAt(int row) const;
    // The checklist entry "Alle" (the last one), -1 while the list has none.
    int allEntry() const;
    // The loci shown under the filter ("Alle" not counted).
    int shownLoci() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // entry: the index in the checklist.
    void tickToggled(int entry);

private:
    // Fills shown_ from the list and the filter (nothing to fill without a filter).
    void applyFilter();

    dv::CheckList* list_;
    int rows_ = 0;             // the row count as the views last learnt it
    QString filter_;
    std::vector<int> shown_;  // under a filter: the entries shown, in list order
};
