// The bookings grid and the booking file: grBook over the gate module's bookings
// table, its colours and title-click sorting, the filter box, Browse, and loading
// the booking records CSV.
#include "app/frmTollwardMain.h"

#include "gate/BookingFile.h"
#include "gate/dmTollward.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"
#include "widgets/BusyCursor.h"
#include "widgets/Guarded.h"
#include "widgets/Palette.h"
#include "widgets/TDataSetModel.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <optional>

void TfmTollwardMain::SetGateModule(TdmGate *gate)
{
    if (m_bookingsModel) {
        grBook->setModel(nullptr);
        delete m_bookingsModel;
        m_bookingsModel = nullptr;
    }
    dmGate = gate;
    if (!gate)
        return;
    gate->UniquePrefix = UniquePrefix();

    const QStringList fields = BookingGridFieldNames();
    QList<GridColumn> columns;
    QAbstractItemModel *titles = grBook->model();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString title = titles ? titles->headerData(int(i), Qt::Horizontal).toString() : QString();
        columns.append({fields[i], title, int(i) < m_bookColumnWidths.size() ? m_bookColumnWidths[i] : 64});
    }
    m_bookingsModel = new TDataSetModel(gate->cdsBookings, columns, grBook);
    m_bookingsModel->RowBackground = [this](int) -> QColor {
        const TField *id = dmGate ? dmGate->cdsBookings.FindField(QStringLiteral("Gate ID")) : nullptr;
        return (id && !id->AsString().isEmpty()) || PeerSignInOfCurrentBooking() ? Palette::Silver : QColor();
    };
    // The other gates' sign-ins look like this gate's own; in words, whose they are.
    m_bookingsModel->CellDescription = [this](int, int) -> QString {
        const PeerRecord *peer = PeerSignInOfCurrentBooking();
        return peer ? QStringLiteral("Signed in at another gate as ") + peer->GateId() : QString();
    };
    m_bookingsModel->HeaderForeground = [this](int column) -> QColor {
        using Palette::TitleSort;
        if (m_bookSortState < 0)
            return Palette::TitleColour(TitleSort::NeverSorted); // until a title is clicked
        if (column != m_bookSortColumn || (m_bookSortState != 1 && m_bookSortState != 2))
            return Palette::TitleColour(TitleSort::OtherColumn);
        return Palette::TitleColour(m_bookSortState == 1 ? TitleSort::Ascending : TitleSort::Descending);
    };
    replaceGridModel(grBook, m_bookingsModel, m_bookColumnWidths);
    connectGuarded(m_bookingsModel, &TDataSetModel::currentRowChanged, this, [this] {
        if (!m_signInConnected)
            return;
        // A mouse press in the grid moves the row before its click arrives; the click then
        // finds the refresh done (and its name warning shown) already.
        m_rowMovedByPress = QApplication::mouseButtons() != Qt::NoButton;
        BookingSelectedRefresh();
    });

    if (!m_bookingsWired) {
        m_bookingsWired = true;
        grBook->horizontalHeader()->setSectionsClickable(true);
        connectGuarded(grBook->horizontalHeader(), &QHeaderView::sectionClicked, this,
                       &TfmTollwardMain::grBookTitleClick);
        connectGuarded(btnBrowse, &QPushButton::clicked, this, &TfmTollwardMain::btnBrowseClick);
    }
}

bool TfmTollwardMain::LoadBookingFile(const QString &fileName)
{
    if (!dmGate)
        return false;
    dmGate->SettingsFileName = SettingsFileName();
    if (dmGate->ReviewFolder.isEmpty())
        dmGate->ReviewFolder = ProgramFolder();
    // Put up only once the file's warnings have been answered, and taken down on every exit.
    std::optional<BusyCursor> busy;
    return ::LoadBookingFile(*dmGate, fileName, m_bookingRules, cbSaveTransformedSpreadsheet->isChecked(), BookingLines,
                             *m_services.prompter, *m_services.clock, [&busy] { busy.emplace(); });
}

void TfmTollwardMain::btnBrowseClick()
{
    const QString previousFolder = QDir::currentPath();
    const QString name = m_services.fileDialogs->getOpenFileName(QString(), DataFolder(),
                                                                 QStringLiteral("CSV files (*.csv)"));
    if (!name.isEmpty()) {
        try {
            LoadBookingFile(name);
            RefreshSignInCount();
            const QString folder = DataFolder();
            edRawBookingsInfo->setText(StartsWithNoCase(name, folder) ? name.mid(folder.size()) : name);
        } catch (const TollwardError &e) {
            m_services.prompter->error(e.message());
        }
        RefreshTitle();
    }
    QDir::setCurrent(previousFolder);
}

void TfmTollwardMain::grBookTitleClick(int column)
{
    if (!dmGate || !dmGate->cdsBookings.Active())
        return;
    const QStringList fields = BookingGridFieldNames();
    if (column < 0 || column >= fields.size())
        return;
    const int result = TdmGate::ToggleSortIndex(dmGate->cdsBookings, fields[column]);
    m_bookSortState = result;
    m_bookSortColumn = result ? column : -1;
    dmGate->cdsBookings.First();
    grBook->horizontalHeader()->viewport()->update();
}

QString TfmTollwardMain::BookingCountTitle() const
{
    if (!dmGate || !dmGate->cdsBookings.Active() || dmGate->cdsBookings.RecordCount() == 0)
        return QString();
    return QStringLiteral("   (%1 bookings)").arg(dmGate->cdsBookings.RecordCount());
}
