#include "dialogs/frmTollwardGoLive.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCheckBox *makeStep(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(true);
    return box;
}

} // namespace

QString TfmTollwardGoLive::InstructionsText()
{
    return QStringLiteral("\r\nPrepares Tollward for live operation.\r\n\r\nUncheck any Go-Live steps that you\r\n"
                          "DON'T want performed at this time,\r\nthen click OK.");
}

TfmTollwardGoLive::TfmTollwardGoLive(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmTollwardGoLive"));
    setWindowTitle(QStringLiteral("Go Live!"));
    setModal(true);

    // The green top panel; white text keeps it readable on the green.
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlTop"));
    panel->setAutoFillBackground(true);
    QPalette green = panel->palette();
    green.setColor(QPalette::Window, QColor(0x00, 0x80, 0x00));
    green.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(green);
    auto *panelLayout = new QVBoxLayout(panel);
    QString text = InstructionsText();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lblInstructions = new QLabel(text, panel);
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    lblInstructions->setAlignment(Qt::AlignCenter);
    panelLayout->addWidget(lblInstructions);

    cbClearTollwardRecords = makeStep(this, "cbClearTollwardRecords", QStringLiteral("Clear Tollward sign-in records"));
    cbRemoveUnencryptedBookings = makeStep(this, "cbRemoveUnencryptedBookings",
                                           QStringLiteral("Remove the unencrypted (CSV) copy of the bookings records"));
    cbFetchData = makeStep(this, "cbFetchData",
                           QStringLiteral("Fetch the latest Registry data (requires working internet connection)"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->button(QDialogButtonBox::Cancel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addSpacing(6);
    layout->addWidget(cbClearTollwardRecords);
    layout->addWidget(cbRemoveUnencryptedBookings);
    layout->addWidget(cbFetchData);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Screen readers announce the panel's words with the dialog.
    setAccessibleDescription(text.trimmed());
    cbClearTollwardRecords->setFocus();

    for (QCheckBox *box : {cbClearTollwardRecords, cbRemoveUnencryptedBookings, cbFetchData})
        connect(box, &QCheckBox::toggled, this, &TfmTollwardGoLive::CheckBoxClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfmTollwardGoLive::CheckBoxClick()
{
    btnOK->setEnabled(cbClearTollwardRecords->isChecked() || cbRemoveUnencryptedBookings->isChecked()
                      || cbFetchData->isChecked());
}
