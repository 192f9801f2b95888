// The registry grid and the registry fetch: grReg over the Australian module's
// members, the filter box narrowing it, the Fetch button with its blinking, the
// registry opened at start-up and written at close after a fetch that brought records.
#include "app/frmTollwardMain.h"

#include "app/BusyCursor.h"
#include "app/TDataSetModel.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "registry/RegistryFetch.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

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

    // While a download waits the window repaints, but no click or key reaches it.
    const auto repaint = []() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    registry->WhileWaiting = repaint;
    nzRegistry->WhileWaiting = repaint;

    // Replacing the model resets the header's sections: keep the widths to put back.
    const QList<int> widths = m_regColumnWidths;
    const QStringList fields = RegistryGridFieldNames();
    QList<TGridColumn> columns;
    QAbstractItemModel *titles = grReg->model();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString title = titles ? titles->headerData(int(i), Qt::Horizontal).toString() : QString();
        columns.append({fields[i], title, int(i) < widths.size() ? widths[i] : 64});
    }
    m_registryModel = new TDataSetModel(registry->cdsMembers, columns, grReg);
    m_registryModel->HeaderForeground = [](int) { return QColor(Qt::darkBlue); };
    QAbstractItemModel *old = grReg->model();
    grReg->setModel(m_registryModel);
    if (old && old != m_registryModel && old->parent() == grReg)
        old->deleteLater();
    m_registryModel->connectSelection(grReg->selectionModel());
    for (qsizetype i = 0; i < widths.size(); ++i)
        grReg->horizontalHeader()->resizeSection(int(i), widths[i]);
    m_regColumnWidths = widths;
    applyCountryVisibility();

    if (!m_registryWired) {
        m_registryWired = true;
        connect(Filter, &QLineEdit::textChanged, this, &TfmTollwardMain::ApplyRegistryFilter);
        connect(btnFetch, &QPushButton::clicked, this, [this]() {
            try {
                btnFetchClick();
            } catch (const TollwardError &e) {
                m_services.prompter->error(e.message());
            } catch (const SilentAbort &) {
            }
        });
        connect(FetchBlinkTimer, &QTimer::timeout, this, &TfmTollwardMain::FetchBlinkTimerTimer);
    }
    if (FetchBlinking)
        FetchBlinkTimer->start();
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
    if (dmMRVNZ) {
        dmMRVNZ->Connection.host = Misc.registryHostNZ;
        dmMRVNZ->Connection.caFile = caFile;
    }
    dmMRVA->SetRegistryFile(registryFile);
    setWindowTitle(windowTitle() + u'.');
    dmMRVA->OpenRegistry(registryFile, FetchUser, FetchPwd);
    setWindowTitle(windowTitle() + u'.');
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

void TfmTollwardMain::btnFetchClick()
{
    if (!dmMRVA || !dmMRVNZ || m_fetching)
        return; // a click that the status repaint let through while a fetch runs
    // 1. The blinking stops for good.
    FetchBlinking = false;
    FetchBlinkTimer->stop();
    setFetchCaptionColour(QColor(Qt::black));

    // 2. TODO(sign-in screen): ClearFilter() with its unsaved-data question; the fetch goes on
    //    whatever the answer.

    // 3. to 9.
    m_fetching = true;
    BusyCursor busy(Qt::BusyCursor);
    RegistryFetch fetch(*dmMRVA, *dmMRVNZ, *m_services.prompter, *m_services.clock);
    fetch.SetStatusText = [this](const QString &text) { SetStatusText(text); };
    // However the fetch ends, a close that was asked for meanwhile happens now.
    struct FetchEnd {
        TfmTollwardMain &window;
        ~FetchEnd()
        {
            window.m_fetching = false;
            if (window.m_closeAfterFetch)
                QTimer::singleShot(0, &window, [w = &window]() { w->close(); });
        }
    } fetchEnd{*this};
    fetch.Run(TEST, FetchedData);
}

void TfmTollwardMain::SaveRegistryAtClose()
{
    if (!FetchedData || !dmMRVA || !dmMRVA->cdsMembers.Active())
        return;
    BusyCursor busy(Qt::BusyCursor);
    try {
        SaveTableFile(dmMRVA->cdsMembers, RegistryFileName());
    } catch (const TollwardError &e) {
        m_services.prompter->error(e.message());
    }
}
