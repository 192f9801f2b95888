// The registry grid and the registry fetch: grReg over the Australian module's
// members, its title-click sorting, cell colours, contact copy and export, the filter box narrowing it, the Fetch button with
// its blinking, the registry opened at start-up and written at close after a fetch that
// brought records.
#include "app/frmTollwardMain.h"

#include "gate/dmTollward.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "registry/RegistryDownload.h"
#include "registry/RegistryExport.h"
#include "registry/RegistryFetch.h"
#include "registry/RegistryInfo.h"
#include "registry/RegistryListCheck.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"
#include "widgets/BusyCursor.h"
#include "widgets/ControlBuilders.h"
#include "widgets/Guarded.h"
#include "widgets/InputBlocker.h"
#include "widgets/Palette.h"
#include "widgets/TDataSetModel.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

// Dark enough for 4.5:1 on the window's light background, unlike plain red.
const QString kWarningStyle = QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(Palette::ToDo.name());

// 1536 -> "2 KB", 3500000 -> "3.3 MB"
QString byteText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < (1 << 20))
        return QStringLiteral("%1 KB").arg((bytes + 512) / 1024);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1 << 20), 0, 'f', 1);
}

// What a registry cell warns of, and what its row says about the sign-in.
struct RegistryCellMarks {
    bool expired = false;   // Mem # or Expiry of a membership that has run out
    bool minor = false;     // Minor of a member under 18
    bool cursor = false;    // the current row, not the accepted record
    bool signingIn = false; // ... while a person is being signed in
    bool accepted = false;  // the record accepted as the person's, wherever the cursor is
};

RegistryCellMarks registryCellMarks(const TDataSetModel &model, int row, int column, const SignInState &state,
                                    TDateTime now)
{
    RegistryCellMarks marks;
    const TField *field = model.columnField(column);
    if (!field)
        return marks;
    const QString &name = field->FieldName();
    if (name == QLatin1String("Member Number") || name == QLatin1String("Expiry Month")) {
        // An empty expiry reads as 30/12/1899: long past.
        const TField *expiry = model.table().FindField(QStringLiteral("Expiry Month"));
        marks.expired = expiry && now > expiry->AsDateTime();
    } else if (name == QLatin1String("Under 18")) {
        marks.minor = field->AsBoolean();
    }
    const bool selecting = !state.NoSelection;
    // The hooks run with the row's record in view: its stamp tells the accepted record apart.
    marks.accepted = selecting && state.RegistryMatch && state.Registry.Stamp != 0
                     && model.table().RecordStamp() == state.Registry.Stamp;
    marks.cursor = !marks.accepted && row == model.currentRow();
    marks.signingIn = marks.cursor && selecting;
    return marks;
}

// The current row shows the sign-in in its own colours: a cell's model colours win over
// the selection's.
class RegistryCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!(option->state & QStyle::State_Selected))
            return;
        const QVariant text = index.data(Qt::ForegroundRole);
        if (text.canConvert<QBrush>())
            option->palette.setBrush(QPalette::HighlightedText, text.value<QBrush>());
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.canConvert<QBrush>())
            option->palette.setBrush(QPalette::Highlight, background.value<QBrush>());
    }
};

// The registry grid's model: the order in the column titles, the warnings and the sign-in
// in the cells' colours, and the same in words.
class TRegistryGridModel : public TDataSetModel {
public:
    // sorted: a title click (or the start-up sort) has ordered the registry.
    TRegistryGridModel(TClientDataSet &members, QList<GridColumn> columns, QObject *parent, const SignInState &signIn,
                       const Clock &clock, const bool &sorted)
        : TDataSetModel(members, std::move(columns), parent), m_signIn(signIn), m_clock(clock), m_sorted(sorted)
    {
        // The title of the column that orders the registry shows the order, whoever set it: a
        // title click, or the match, which orders by last name for itself.
        HeaderForeground = [this](int column) { return titleColour(column); };
        // Every cell of the accepted row and of the cursor's row has colours of its own, so the
        // selection's white on blue never shows a warning colour it cannot carry.
        CellForeground = [this](int row, int column) -> QColor {
            const RegistryCellMarks marks = marksOf(row, column);
            if (marks.expired || marks.minor || marks.signingIn)
                return Palette::ToDo;
            if (marks.accepted)
                return Palette::AcceptedText;
            return marks.cursor ? QColor(Qt::black) : QColor();
        };
        CellBackground = [this](int row, int column) -> QColor {
            const RegistryCellMarks marks = marksOf(row, column);
            if (marks.accepted)
                return Palette::Silver;
            return marks.cursor ? Palette::Cursor : QColor();
        };
        CellDescription = [this](int row, int column) { return description(marksOf(row, column)); };
    }

private:
    RegistryCellMarks marksOf(int row, int column) const
    {
        return registryCellMarks(*this, row, column, m_signIn, DateTimeFromQDateTime(m_clock.now()));
    }

    QColor titleColour(int column) const
    {
        using Palette::TitleSort;
        if (!m_sorted)
            return Palette::TitleColour(TitleSort::NeverSorted); // until the registry is first sorted
        const QStringList fields = TfmTollwardMain::RegistryGridFieldNames();
        const QString index = table().IndexName();
        if (column < 0 || column >= fields.size())
            return Palette::TitleColour(TitleSort::OtherColumn);
        const QString ascending = QStringLiteral("i") + fields[column];
        if (index == ascending)
            return Palette::TitleColour(TitleSort::Ascending);
        if (index == ascending + QStringLiteral("Descending"))
            return Palette::TitleColour(TitleSort::Descending);
        return Palette::TitleColour(TitleSort::OtherColumn);
    }

    static QString description(const RegistryCellMarks &marks)
    {
        QStringList words;
        if (marks.expired)
            words << QStringLiteral("expired");
        if (marks.minor)
            words << QStringLiteral("minor");
        if (marks.accepted)
            words << QStringLiteral("accepted for this sign-in");
        else if (marks.signingIn)
            words << QStringLiteral("not accepted for this sign-in: Enter or Space accepts it");
        return words.join(QStringLiteral(", "));
    }

    const SignInState &m_signIn;
    const Clock &m_clock;
    const bool &m_sorted;
};

} // namespace

struct TfmTollwardMain::RegistryReading {
    QString file;
    QFuture<TableFileRead> read;
};

void TfmTollwardMain::SetRegistryModules(TdmMRVNZ *nzRegistry, TdmMRVA *registry)
{
    if (m_registryModel) {
        grReg->setModel(nullptr);
        delete m_registryModel;
        m_registryModel = nullptr;
    }
    dmMRVNZ = nzRegistry;
    dmMRVA = registry;
    if (!registry || !nzRegistry) {
        FetchBlinkTimer->stop();
        return;
    }

    // While a download waits the window repaints; the fetch's input gate lets only its
    // Cancel through.
    const auto whileWaiting = [this](const RegistryProgress &progress) {
        showFetchProgress(progress);
        QCoreApplication::processEvents();
        return !m_fetchCancelRequested;
    };
    registry->WhileWaiting = whileWaiting;
    nzRegistry->WhileWaiting = whileWaiting;

    showRegistryModel();
    if (!m_registryWired) {
        m_registryWired = true;
        wireRegistryGrid();
    }
    if (FetchBlinking)
        FetchBlinkTimer->start();
}

void TfmTollwardMain::showRegistryModel()
{
    const QStringList fields = RegistryGridFieldNames();
    QList<GridColumn> columns;
    QAbstractItemModel *titles = grReg->model();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString title = titles ? titles->headerData(int(i), Qt::Horizontal).toString() : QString();
        columns.append({fields[i], title, int(i) < m_regColumnWidths.size() ? m_regColumnWidths[i] : 64});
    }
    m_registryModel = new TRegistryGridModel(dmMRVA->cdsMembers, columns, grReg, m_signIn, *m_services.clock,
                                             m_regSorted);
    replaceGridModel(grReg, m_registryModel, m_regColumnWidths);
    // Moving the cursor accepts nothing: only the colours of the rows it leaves and reaches change.
    connect(m_registryModel, &TDataSetModel::currentRowChanged, this, [this] { m_registryModel->refreshColours(); });
    applyCountryVisibility();
}

void TfmTollwardMain::wireRegistryGrid()
{
    connectGuarded(btnFetch, &QPushButton::clicked, this, &TfmTollwardMain::btnFetchClick);
    connect(FetchBlinkTimer, &QTimer::timeout, this, &TfmTollwardMain::FetchBlinkTimerTimer);
    // The registry's age in the Sign-in page's line moves on by itself.
    auto *ageTimer = new QTimer(this);
    ageTimer->setObjectName(QStringLiteral("RegistryInfoTimer"));
    ageTimer->setInterval(60 * 1000);
    connectGuarded(ageTimer, &QTimer::timeout, this, &TfmTollwardMain::RefreshRegistryInfo);
    ageTimer->start();
    grReg->setItemDelegate(new RegistryCellDelegate(grReg));
    connectGuarded(grReg, &QTableView::doubleClicked, this, &TfmTollwardMain::grRegDblClick);
    grReg->horizontalHeader()->setSectionsClickable(true);
    connectGuarded(grReg->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfmTollwardMain::grRegTitleClick);
}

void TfmTollwardMain::grRegTitleClick(int column)
{
    if (!dmMRVA || !dmMRVA->cdsMembers.Active())
        return;
    const QStringList fields = RegistryGridFieldNames();
    if (column < 0 || column >= fields.size())
        return;
    // A column without an index leaves the order, and so its titles, as they were.
    TdmGate::ToggleSortIndex(dmMRVA->cdsMembers, fields[column]);
    m_regSorted = true;
    grReg->horizontalHeader()->viewport()->update();
    if (grReg->currentIndex().isValid())
        grReg->scrollTo(grReg->currentIndex());
}

void TfmTollwardMain::grRegDblClick()
{
    if (!REGCOPY || !dmMRVA || !dmMRVA->cdsMembers.Active() || dmMRVA->cdsMembers.RecNo() == 0)
        return;
    static const char *const contactFields[] = {"First Name", "Last Name", "MRV Name", "Mobile",
                                                "Email",      "Address 1", "Suburb",   "Postcode"};
    QStringList parts;
    for (const char *name : contactFields)
        parts << dmMRVA->cdsMembers.FieldByName(QLatin1String(name)).AsString();
    m_services.clipboard->setText(parts.join(u' '));
    m_services.clipboard->beep();
}

void TfmTollwardMain::btnExportClick()
{
    if (!dmMRVA)
        return;
    if (!dmMRVA->cdsMembers.Active() || dmMRVA->cdsMembers.RecordCount() == 0) {
        m_services.prompter->information(
            QStringLiteral("There are no visible members to export, please change the filters!"));
        return;
    }
    const QString folder = ReportsFolder();
    const QString fileName = m_services.fileDialogs->getSaveFileName(
        QStringLiteral("Export to comma-delimited file..."), QFileInfo(folder).isDir() ? folder : QString(),
        QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv"));
    if (fileName.isEmpty())
        return;
    ExportRegistry(fileName);
    OpenWithShell(*m_services.shell, fileName);
}

void TfmTollwardMain::ExportRegistry(const QString &fileName)
{
    if (!dmMRVA)
        return;
    BusyCursor busy;
    // The records are read where they stand, so the current one (and a sign-in's accepted
    // record) stays; the dates take the export's format there alone.
    const QStringList lines = RegistryExportLines(dmMRVA->cdsMembers, dmMRVA->ExportDateFormat());
    WriteTextFileLines(fileName, lines); // member data: the owner's alone
    SetStatusText(QStringLiteral("Exported %1 records to %2").arg(lines.size() - 1).arg(fileName));
}

void TfmTollwardMain::buildFetchProgress()
{
    sbFetch = new QStatusBar(this);
    sbFetch->setObjectName(QStringLiteral("sbFetch"));
    sbFetch->setAccessibleName(QStringLiteral("Registry fetch"));
    sbFetch->setSizeGripEnabled(false);
    auto *line = new QWidget(sbFetch);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(4, 0, 4, 0);
    stFetchStatus = makeLabel(line, "stFetchStatus", QString(), true, QStringLiteral("Progress of the registry fetch"));
    row->addWidget(stFetchStatus, 1);
    const auto country = [&](const char *labelName, const char *barName, const QString &name, QLabel *&label,
                             QProgressBar *&bar) {
        label = makeLabel(line, labelName, QString());
        label->setTextFormat(Qt::PlainText);
        bar = new QProgressBar(line);
        bar->setObjectName(QLatin1String(barName));
        bar->setAccessibleName(name);
        bar->setTextVisible(false); // the label beside it says it in words
        bar->setFixedWidth(120);
        row->addWidget(label);
        row->addWidget(bar);
    };
    country("stFetchAU", "pbFetchAU", QStringLiteral("Australian registry download"), stFetchAU, pbFetchAU);
    country("stFetchNZ", "pbFetchNZ", QStringLiteral("New Zealand registry download"), stFetchNZ, pbFetchNZ);
    const QString cancelHint = QStringLiteral("Stop the registry fetch; the registry stays as it was (Esc)");
    btnFetchCancel = makeButton(line, "btnFetchCancel", QStringLiteral("Cancel fetch"), cancelHint);
    row->addWidget(btnFetchCancel);
    sbFetch->addWidget(line, 1);
    setStatusBar(sbFetch);
    sbFetch->hide();
    connectGuarded(btnFetchCancel, &QPushButton::clicked, this, &TfmTollwardMain::btnFetchCancelClick);
}

void TfmTollwardMain::showFetchProgress(const RegistryProgress &progress)
{
    const bool australian = progress.country == RegistryKind::Australia;
    QProgressBar *bar = australian ? pbFetchAU : pbFetchNZ;
    QLabel *label = australian ? stFetchAU : stFetchNZ;
    if (!bar || !label)
        return;
    const QString code = australian ? QStringLiteral("AU: ") : QStringLiteral("NZ: ");
    QString text;
    if (progress.storing) {
        bar->setRange(0, qMax(1, progress.lineCount));
        bar->setValue(qMin(progress.linesStored, qMax(1, progress.lineCount)));
        text = code
               + QStringLiteral("storing %1 of %2 lines")
                     .arg(GroupedCount(progress.linesStored), GroupedCount(progress.lineCount));
    } else if (progress.total > 0) {
        // In thousandths, so that no length overflows the bar's int.
        bar->setRange(0, 1000);
        bar->setValue(int(qBound(qint64(0), progress.received * 1000 / progress.total, qint64(1000))));
        text = code + byteText(progress.received) + QStringLiteral(" of ") + byteText(progress.total)
               + QStringLiteral(", %1 records").arg(GroupedCount(progress.records));
    } else {
        bar->setRange(0, 0); // no length announced: a moving bar
        text = code + byteText(progress.received) + QStringLiteral(", %1 records").arg(GroupedCount(progress.records));
    }
    label->setText(text);
    bar->setAccessibleDescription(text);
}

void TfmTollwardMain::showFetchOutcome(bool complete)
{
    // A fetch that left a country as it was must not look like a success.
    Status->setStyleSheet(complete ? Palette::TextColourStyle(Palette::Done) : kWarningStyle);
    Status->setAccessibleDescription(complete ? QString() : QStringLiteral("warning: the fetch is not complete"));
}

void TfmTollwardMain::RefreshRegistryInfo()
{
    if (!lblRegistryInfo)
        return;
    if (!dmMRVA || !dmMRVA->cdsMembers.Active()) {
        lblRegistryInfo->clear();
        return;
    }
    const TdmMRVA::MemberCounts counts = dmMRVA->Counts();
    const RegistryInfo info = DescribeRegistry(counts.australian, counts.newZealand, m_registryFetchedAt,
                                               m_services.clock->now());
    lblRegistryInfo->setTextFormat(Qt::PlainText);
    lblRegistryInfo->setText(info.text);
    lblRegistryInfo->setToolTip(info.text); // whole, where the window is too narrow for the line
    lblRegistryInfo->setStyleSheet(info.warning ? kWarningStyle : QString());
    lblRegistryInfo->setAccessibleDescription(info.warning ? QStringLiteral("warning") : QString());
}

void TfmTollwardMain::OpenRegistryAtStartup(const QString &registryFile)
{
    if (!dmMRVA)
        return;
    // The hosts and the extra certificates come with the settings file; a relative
    // certificate file name is taken from the settings file's folder.
    const QString caFile = Misc.registryCAFile.isEmpty() ? QString() : ResolvePath(DataFolder(), Misc.registryCAFile);
    dmMRVA->Connection.host = Misc.registryHostAU;
    dmMRVA->Connection.caFile = caFile;
    dmMRVA->Connection.limits = Misc.registryLimits;
    if (dmMRVNZ) {
        dmMRVNZ->Connection.host = Misc.registryHostNZ;
        dmMRVNZ->Connection.caFile = caFile;
        dmMRVNZ->Connection.limits = Misc.registryLimits;
    }
    dmMRVA->SetRegistryFile(registryFile);
    setWindowTitle(windowTitle() + u'.');
    dmMRVA->BeginOpenRegistry(registryFile, FetchUser, FetchPwd);
    // Tens of megabytes to read and unscramble, which needs nothing of the window or the
    // tables: a worker reads them while this thread loads the gate records and the bookings.
    m_registryReading = std::make_shared<RegistryReading>();
    m_registryReading->file = registryFile;
    m_registryReading->read = QtConcurrent::run([registryFile] { return ReadTableFile(registryFile); });
    setWindowTitle(windowTitle() + u'.');
}

void TfmTollwardMain::FinishRegistryAtStartup()
{
    if (!m_registryReading)
        return;
    const std::shared_ptr<RegistryReading> reading = std::exchange(m_registryReading, nullptr);
    reading->read.waitForFinished();
    dmMRVA->FinishOpenRegistry(reading->file, reading->read.takeResult());
    // The registry file is written only after a fetch, and dated by it when it is.
    const QFileInfo file(reading->file);
    m_registryFetchedAt = file.exists() ? file.lastModified() : QDateTime();
    RefreshRegistryInfo();
}

void TfmTollwardMain::ApplyRegistryFilter()
{
    if (!dmMRVA || !dmMRVA->cdsMembers.Active())
        return;
    dmMRVA->SetRegistryFilter(Filter->text());
}

void TfmTollwardMain::setFetchCaptionColour(const QColor &colour)
{
    QPalette palette = btnFetch->palette();
    palette.setColor(QPalette::ButtonText, colour);
    btnFetch->setPalette(palette);
}

void TfmTollwardMain::FetchBlinkTimerTimer()
{
    if (!FetchBlinking)
        return;
    const bool black = btnFetch->palette().color(QPalette::ButtonText) == QColor(Qt::black);
    setFetchCaptionColour(black ? QColor(Qt::white) : QColor(Qt::black));
}

int TfmTollwardMain::btnFetchClick()
{
    if (!dmMRVA || !dmMRVNZ || m_fetching)
        return 0; // a click that the status repaint let through while a fetch runs
    // The blinking stops for good.
    FetchBlinking = false;
    FetchBlinkTimer->stop();
    setFetchCaptionColour(QColor(Qt::black));

    // The filter is cleared, so the fetched registry is shown whole.
    ClearFilter();

    // The fetch itself, with its progress shown; until it ends, only its Cancel reaches the
    // window.
    m_fetching = true;
    m_fetchCancelRequested = false;
    m_fetchRefusal.clear();
    BusyCursor busy(Qt::BusyCursor);
    stFetchStatus->clear();
    for (QProgressBar *bar : {pbFetchAU, pbFetchNZ}) {
        bar->setRange(0, 1);
        bar->setValue(0);
        bar->setAccessibleDescription(QString());
    }
    stFetchAU->setText(QStringLiteral("AU: waiting"));
    stFetchNZ->setText(QStringLiteral("NZ: waiting"));
    showFetchOutcome(true);
    btnFetchCancel->setEnabled(true);
    sbFetch->show();
    InputBlocker gate(this, btnFetchCancel);
    RegistryFetch fetch(*dmMRVA, *dmMRVNZ, *m_services.prompter, *m_services.clock);
    fetch.SetStatusText = [this](const QString &text) {
        stFetchStatus->setText(text);
        SetStatusText(text);
    };
    // The steward, on the Setup page, may take a list that is smaller than the registry's
    // when it is known to be right; a fetch started elsewhere (FETCH at start-up) refuses it.
    if (PageControl->currentWidget() == Setup)
        fetch.ConfirmSmallerList = [this](const MemberListCheck &check, RegistryKind country) {
            return m_services.prompter->question(MemberListQuestion(check, country));
        };
    // However the fetch ends: the registry shows the filter box's text again (the fetch
    // cleared its filter), and a close that was asked for meanwhile happens now.
    bool complete = false;
    struct FetchEnd {
        TfmTollwardMain &window;
        const bool &complete;
        ~FetchEnd()
        {
            window.m_fetching = false;
            window.sbFetch->hide();
            window.showFetchOutcome(complete);
            try {
                window.dmMRVA->CountMembers();
                window.RefreshRegistryInfo();
                window.ApplyRegistryFilter();
            } catch (...) {
                // the fetch's own outcome is what the user is told
            }
            if (window.m_closeAfterFetch)
                QTimer::singleShot(0, &window, [w = &window]() { w->close(); });
        }
    } fetchEnd{*this, complete};
    fetch.Run(TEST, FetchedData);
    complete = fetch.Missing().isEmpty();
    if (complete)
        m_registryFetchedAt = m_services.clock->now();
    if (fetch.Refused())
        m_fetchRefusal = fetch.Missing().join(QStringLiteral("; "));
    return fetch.AustralianCount();
}

void TfmTollwardMain::btnFetchCancelClick()
{
    if (!m_fetching)
        return;
    // The download in progress ends at its next wait; a second click has nothing to add.
    m_fetchCancelRequested = true;
    btnFetchCancel->setEnabled(false);
}

void TfmTollwardMain::SaveRegistryAtClose()
{
    if (!FetchedData || !dmMRVA || !dmMRVA->cdsMembers.Active())
        return;
    BusyCursor busy(Qt::BusyCursor);
    try {
        SaveTableFile(dmMRVA->cdsMembers, RegistryFileName());
        // Dated by its fetch, so the next start tells the registry's age rather than this close's.
        QFile file(RegistryFileName());
        if (m_registryFetchedAt.isValid() && file.open(QIODevice::Append))
            file.setFileTime(m_registryFetchedAt, QFileDevice::FileModificationTime);
    } catch (const TollwardError &e) {
        m_services.prompter->error(e.message());
    }
}
