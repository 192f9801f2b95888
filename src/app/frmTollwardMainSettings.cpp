// The settings file: layout, persisted controls and the hand-edited rule sections.
#include "app/frmTollwardMain.h"
#include "gate/BookingFile.h"

#include "platform/Prompter.h"
#include "util/IniFile.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QTableView>

namespace {

const QString registryColumnsSection = QStringLiteral("RegistryColumns");
const QString bookingColumnsSection = QStringLiteral("BookingColumns");
const QString miscSection = QStringLiteral("MiscSettings");
const QString windowSection = QStringLiteral("TfmTollwardMain");

bool isPasswordKey(const QString &name)
{
    return ContainsTextNoCase(u"password", name);
}

// Resizes one side of a two-part splitter and gives the rest to the other side.
void setSplitterPart(QSplitter *splitter, int index, int size)
{
    QList<int> sizes = splitter->sizes();
    if (sizes.size() != 2)
        return;
    int total = sizes[0] + sizes[1];
    if (total <= 0)
        total = splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
    size = std::clamp(size, 1, std::max(1, total - 1));
    sizes[index] = size;
    sizes[1 - index] = std::max(1, total - size);
    splitter->setSizes(sizes);
}

} // namespace

int TfmTollwardMain::TopPanelHeight() const
{
    return splMain->sizes().value(0);
}

int TfmTollwardMain::RegistryGridWidth() const
{
    return splTop->sizes().value(1);
}

int TfmTollwardMain::DetailsPanelWidth() const
{
    return splBottom->sizes().value(0);
}

void TfmTollwardMain::setTopPanelHeight(int height)
{
    setSplitterPart(splMain, 0, height);
}

void TfmTollwardMain::setRegistryGridWidth(int width)
{
    setSplitterPart(splTop, 1, width);
}

void TfmTollwardMain::setDetailsPanelWidth(int width)
{
    setSplitterPart(splBottom, 0, width);
}

void TfmTollwardMain::readColumnWidths(const IniFile &ini, const QString &section, QTableView *grid, QList<int> &widths)
{
    for (int i = 0; i < widths.size(); ++i) {
        const int width = ini.readInteger(section, QStringLiteral("Col%1").arg(i), 0);
        if (width <= 0)
            continue;
        widths[i] = width;
        if (!grid->isColumnHidden(i))
            grid->horizontalHeader()->resizeSection(i, width);
    }
}

void TfmTollwardMain::writeColumnWidths(IniFile &ini, const QString &section, const QList<int> &widths) const
{
    for (int i = 0; i < widths.size(); ++i)
        ini.writeInteger(section, QStringLiteral("Col%1").arg(i), widths[i]);
}

void TfmTollwardMain::LoadSettings()
{
    const IniFile ini = IniFile::load(SettingsFileName());
    // Everything below then takes its default, and the file is kept from being written at
    // close: written from defaults it would lose the steward's rules and values.
    m_settingsUnreadable = !ini.isReadable();
    if (m_settingsUnreadable)
        m_services.prompter->warning(
            QStringLiteral("The settings file\r\n") + SettingsFileName() + QStringLiteral("\r\ncould not be read: ")
            + ini.loadError()
            + QStringLiteral(".\r\n\r\nTollward runs with default settings now and will NOT change that file.\r\n"
                             "Please close Tollward, repair or replace the file (saved as UTF-8, ANSI or "
                             "Unicode text), and start Tollward again."));

    // Process-wide values first: the scramble key decides how every table file reads.
    Misc = ReadMiscSettings(ini);
    ApplyMiscSettings(Misc);

    readColumnWidths(ini, registryColumnsSection, grReg, m_regColumnWidths);
    readColumnWidths(ini, bookingColumnsSection, grBook, m_bookColumnWidths);

    const int topHeight = ini.readInteger(miscSection, QStringLiteral("TopPanelHeight"), TopPanelHeight());
    const int registryWidth = ini.readInteger(miscSection, QStringLiteral("RegistryGridWidth"), RegistryGridWidth());
    const int detailsWidth = ini.readInteger(miscSection, QStringLiteral("DetailsPanelWidth"), DetailsPanelWidth());
    FetchUser = Misc.fetchUser;
    FetchPwd = Misc.fetchPwd;

    // Top, left, height, width; a part that is not an integer keeps that coordinate.
    const QStringList pos = ini.readString(windowSection, QStringLiteral("WindowPos")).split(u',');
    if (pos.size() >= 4) {
        int values[4] = {y(), x(), height(), width()};
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            const int v = pos[i].trimmed().toInt(&ok);
            if (ok)
                values[i] = v;
        }
        move(values[1], values[0]);
        resize(values[3], values[2]);
    }
    // After the window has its size, so the panels keep theirs as it changes.
    setTopPanelHeight(topHeight);
    setRegistryGridWidth(registryWidth);
    setDetailsPanelWidth(detailsWidth);

    int prefix = ini.readInteger(windowSection, QStringLiteral("UniqueSignInIDPrefix"), 0);
    if (prefix < 0 || prefix >= cbxPrefix->count())
        prefix = 0;
    cbxPrefix->setCurrentIndex(prefix);
    cbxPrefixChange();

    // Setting each control runs its change handler, as a user's change would.
    for (QWidget *control : std::as_const(m_persisted)) {
        const QString key = control->objectName();
        const QString value = ini.readString(windowSection, key);
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setText(isPasswordKey(key) ? RotateChars(value, -PasswordRotationOffset) : value);
        else if (auto *box = qobject_cast<QCheckBox *>(control))
            box->setChecked(SameTextNoCase(value, u"TRUE"));
    }

    m_bookingRules = ReadBookingRules(ini);
    m_casualPrices = ini.sectionLines(QStringLiteral("CasualPrices"));

    edSharedGatesFolder->setText(Misc.sharedGatesFolder.trimmed());

    cbIDRequiredClick();
    cbCollectCarRegistrationsClick();
}

void TfmTollwardMain::SaveSettings()
{
    // The steward was told at start that an unreadable file is left as it is.
    if (m_settingsUnreadable)
        return;
    // Read afresh: rule sections edited by hand during the run are kept as they are now.
    IniFile ini = IniFile::load(SettingsFileName());

    writeColumnWidths(ini, registryColumnsSection, m_regColumnWidths);
    writeColumnWidths(ini, bookingColumnsSection, m_bookColumnWidths);

    ini.writeInteger(miscSection, QStringLiteral("DetailsPanelWidth"), DetailsPanelWidth());
    ini.writeInteger(miscSection, QStringLiteral("TopPanelHeight"), TopPanelHeight());
    ini.writeInteger(miscSection, QStringLiteral("RegistryGridWidth"), RegistryGridWidth());
    // Without a shared folder ever named, the file stays as it was.
    const QString sharedFolder = SharedGatesFolder();
    if (!sharedFolder.isEmpty() || ini.hasKey(miscSection, QStringLiteral("SharedGatesFolder")))
        ini.writeString(miscSection, QStringLiteral("SharedGatesFolder"), sharedFolder);

    ini.writeString(windowSection, QStringLiteral("WindowPos"),
                    QStringLiteral("%1,%2,%3,%4").arg(y()).arg(x()).arg(height()).arg(width()));
    ini.writeString(windowSection, QStringLiteral("ReportPath"), QString());
    ini.writeString(windowSection, QStringLiteral("VellarnPath"), QString());
    ini.writeInteger(windowSection, QStringLiteral("UniqueSignInIDPrefix"), cbxPrefix->currentIndex());

    for (QWidget *control : std::as_const(m_persisted)) {
        const QString key = control->objectName();
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            ini.writeString(windowSection, key,
                            isPasswordKey(key) ? RotateChars(edit->text(), PasswordRotationOffset) : edit->text());
        else if (auto *box = qobject_cast<QCheckBox *>(control))
            ini.writeBool(windowSection, key, box->isChecked());
    }
    ini.save(SettingsFileName());
}
