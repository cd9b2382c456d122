/*
 * Presents the checklist to Qt views, with an optional filter between model rows and checklist
 * entries. applyFilter rebuilds that mapping inside a model reset, entryAt translates a row
 * through it, and data and setData then work on the checklist itself, which the model points to
 * but does not own.
 */
#include "gui/check_list_model.h"

#include "genotype_data/workspace.h"
#include "gui/text_table_model.h"

CheckListModel::CheckListModel(dv::CheckList* list, QObject* parent)
    : QAbstractListModel(parent), list_(list), rows_(list->count()) {}

void CheckListModel::applyFilter() {
    shown_.clear();
    // Without a filter shown_ stays empty, and entryAt takes the row itself as the entry.
    if (filter_.isEmpty()) {
        rows_ = list_->count();
        return;
    }
    const int all = allEntry();
    for (int i = 0; i < list_->count(); ++i)
        if (i != all && DecodeText(list_->items[static_cast<size_t>(i)]).contains(filter_, Qt::CaseInsensitive))
            shown_.push_back(i);
    // "Alle" was left out of the matching, so it appears last whether or not its name contains the
    // filter.
    if (all >= 0) shown_.push_back(all);
    rows_ = static_cast<int>(shown_.size());
}

void CheckListModel::refresh() {
    beginResetModel();
    applyFilter();
    endResetModel();
}

void CheckListModel::setFilter(const QString& text) {
    if (text == filter_) return;
    beginResetModel();
    filter_ = text;
    applyFilter();
    endResetModel();
}

void CheckListModel::ticksChanged() {
    // With no rows, index(rows_ - 1) would be an invalid index.
    if (rows_ > 0) emit dataChanged(index(0), index(rows_ - 1), {Qt::CheckStateRole});
}

int CheckListModel::entryAt(int row) const {
    if (row < 0 || row >= rows_) return -1;
    return filter_.isEmpty() ? row : shown_[static_cast<size_t>(row)];
}

int CheckListModel::allEntry() const {
    // The reader adds "Alle" after the last locus; a reading that stopped half-way has none.
    return list_->count() > 0 && list_->items.back() == "Alle" ? list_->count() - 1 : -1;
}

// A filter matching two loci gives three rows with "Alle", hence 2.
int CheckListModel::shownLoci() const { return rows_ - (allEntry() >= 0 && rows_ > 0 ? 1 : 0); }

int CheckListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant CheckListModel::data(const QModelIndex& index, int role) const {
    const int i = index.isValid() ? entryAt(index.row()) : -1;
    // rows_ dates from the last reset, so the list may have become shorter since; the entry is
    // checked against its present count.
    if (i < 0 || i >= list_->count()) return {};
    switch (role) {
    case Qt::DisplayRole:
        return DecodeText(list_->items[static_cast<size_t>(i)]);
    case Qt::CheckStateRole:
        return list_->checked[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

Qt::ItemFlags CheckListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

bool CheckListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int i = index.isValid() ? entryAt(index.row()) : -1;
    if (role != Qt::CheckStateRole || i < 0 || i >= list_->count()) return false;
    list_->checked[static_cast<size_t>(i)] = value.toInt() == Qt::Checked ? 1 : 0;
    // The tick is stored before either signal, so receivers already read the new state.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit tickToggled(i);
    return true;
}
