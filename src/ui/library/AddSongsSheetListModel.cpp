#include "ui/library/AddSongsSheetListModel.h"

#include "ui/eon/TimeText.h"
#include "ui/library/AddSongsSheetModel.h"
#include "ui/library/PlaylistDetailViewModel.h"

using namespace Qt::Literals::StringLiterals;

namespace kivo {

AddSongsSheetListModel::AddSongsSheetListModel(AddSongsSheetModel& sheet, QObject* parent)
    : QAbstractListModel(parent)
    , m_sheet(sheet)
{
    // The sheet's list is the screen's copy of the library: reset with it.
    connect(&sheet.screen(), &PlaylistDetailViewModel::libraryTracksChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&sheet, &AddSongsSheetModel::changed, this, [this] {
        if (rowCount() > 0) {
            Q_EMIT dataChanged(index(0), index(rowCount() - 1), { TickedRole, Qt::CheckStateRole });
        }
    });
}

int AddSongsSheetListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_sheet.tracks().size());
}

Qt::ItemFlags AddSongsSheetListModel::flags(const QModelIndex& index) const
{
    // Checkable: the check state is the tick (a screen reader's toggle sets it).
    return QAbstractListModel::flags(index)
        | (index.isValid() ? Qt::ItemIsUserCheckable : Qt::NoItemFlags);
}

bool AddSongsSheetListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // A screen reader's toggle action on a row.
    if (role != Qt::CheckStateRole
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return false;
    }
    const Track& track = m_sheet.tracks().at(index.row());
    if ((value.toInt() == Qt::Checked) != m_sheet.isTicked(track.id)) {
        m_sheet.toggle(track.id);
    }
    return true;
}

QVariant AddSongsSheetListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Track& track = m_sheet.tracks().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return track.title;
    case Qt::AccessibleTextRole:
        // What a screen reader says of the row: all that the row shows.
        return u"%1, %2, %3"_s.arg(
            track.title, track.artist.value_or(u"Unknown Artist"_s), formatTime(track.duration));
    case Qt::CheckStateRole:
        return int(m_sheet.isTicked(track.id) ? Qt::Checked : Qt::Unchecked);
    case ArtistRole:
        return track.artist.value_or(u"Unknown Artist"_s);
    case DurationRole:
        return formatTime(track.duration);
    case TickedRole:
        return m_sheet.isTicked(track.id);
    case IdRole:
        return track.id;
    default:
        return {};
    }
}

} // namespace kivo
