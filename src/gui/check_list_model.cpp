/*
 * Presents a checklist it does not own as a flat list of tickable entries. Reads go straight to
 * the list, while the row count is a copy renewed by refresh(), which must follow any replacement
 * of the entries.
 */
#include "gui/check_list_model.h"

#include "genotype_data/workspace.h"
#include "gui/text_table_model.h"

CheckListModel::CheckListModel(dv::CheckList* list, QObject* parent)
    : QAbstractListModel(parent), list_(list), rows_(list->count()) {}

void CheckListModel::refresh() {
    beginResetModel();
    rows_ = list_->count();
    endResetModel();
}

void CheckListModel::ticksChanged() {
    if (rows_ > 0) emit dataChanged(index(0), index(rows_ - 1), {Qt::CheckStateRole});
}

int CheckListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant CheckListModel::data(const QModelIndex& index, int role) const {
    const int i = index.row();
    // Checked against the list itself, as it may have shrunk since rows_ was taken.
    if (!index.isValid() || i >= list_->count()) return {};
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
    const int i = index.row();
    if (role != Qt::CheckStateRole || !index.isValid() || i >= list_->count()) return false;
    list_->checked[static_cast<size_t>(i)] = value.toInt() == Qt::Checked ? 1 : 0;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // Emitted only here, not by ticksChanged(), so ticks set by the program do not come back as
    // user input.
    emit tickToggled(i);
    return true;
}
