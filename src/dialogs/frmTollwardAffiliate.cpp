// TfmTollwardAffiliateInfo: the affiliate dialog's controls and its update rule.
#include "dialogs/frmTollwardAffiliate.h"

#include "signin/Affiliate.h"
#include "widgets/ControlBuilders.h"
#include "widgets/DesignedSize.h"
#include "widgets/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfmTollwardAffiliateInfo::TfmTollwardAffiliateInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmTollwardAffiliateInfo"));
    setWindowTitle(QStringLiteral("Affiliate info"));
    auto *form = new QVBoxLayout(this);
    form->setSizeConstraint(QLayout::SetFixedSize);

    Label1 = makeLabel(this, "Label1", QStringLiteral("Please select an affiliate:"));
    lbAffiliate = new QListWidget(this);
    lbAffiliate->setObjectName(QStringLiteral("lbAffiliate"));
    lbAffiliate->setSelectionMode(QAbstractItemView::SingleSelection);
    lbAffiliate->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbAffiliate->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const QString &society : AffiliateSocieties()) {
        auto *item = new QListWidgetItem(society, lbAffiliate);
        // The empty item is read out as something rather than as nothing.
        if (society.isEmpty())
            item->setData(Qt::AccessibleTextRole, QStringLiteral("(none of these)"));
    }
    const int rows = lbAffiliate->count();
    lbAffiliate->setFixedHeight(rows * lbAffiliate->sizeHintForRow(0) + std::max(5, 2 * lbAffiliate->frameWidth() + 1));
    Label1->setBuddy(lbAffiliate);
    lbAffiliate->setAccessibleName(QStringLiteral("Please select an affiliate")); // a list is not named by its buddy
    form->addWidget(Label1);
    form->addWidget(lbAffiliate);

    form->addWidget(makeLabelledEdit(this, ledCardNumber, "ledCardNumber", QStringLiteral("Membership Number")));

    lblIndemnity = makeLabel(this, "lblIndemnity",
                             QStringLiteral("Affiliate members MUST sign an indemnity but don't pay event insurance"));
    lblIndemnity->setWordWrap(true);
    lblIndemnity->setStyleSheet(QStringLiteral("color: navy;"));
    QFont boldItalic = lblIndemnity->font();
    boldItalic.setBold(true);
    boldItalic.setItalic(true);
    lblIndemnity->setFont(boldItalic);
    lblIndemnity->setMinimumWidth(DesignedSize(260, font()));
    form->addWidget(lblIndemnity);

    lblExpiryWarning = makeLabel(this, "lblExpiryWarning",
                                 QStringLiteral("Please check expiry date before clicking OK"));
    lblExpiryWarning->setStyleSheet(Palette::TextColourStyle(Palette::ToDo));
    QFont italic = lblExpiryWarning->font();
    italic.setItalic(true);
    lblExpiryWarning->setFont(italic);
    // Keeps its room while hidden, so the buttons do not move as the number is typed.
    QSizePolicy policy = lblExpiryWarning->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    lblExpiryWarning->setSizePolicy(policy);
    lblExpiryWarning->hide();
    form->addWidget(lblExpiryWarning);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    form->addLayout(buttons);

    setTabOrder(lbAffiliate, ledCardNumber);
    setTabOrder(ledCardNumber, btnOK);
    setTabOrder(btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ledCardNumber, &QLineEdit::textChanged, this, &TfmTollwardAffiliateInfo::UpdateOK);
    connect(lbAffiliate, &QListWidget::itemSelectionChanged, this, &TfmTollwardAffiliateInfo::UpdateOK);
}

void TfmTollwardAffiliateInfo::SetUp(const QString &affiliateName, const QString &memberNumber, bool australia)
{
    ledCardNumber->setText(memberNumber);
    lblIndemnity->setVisible(australia);
    const int chosen = AffiliateSetUpChoice(affiliateName);
    lbAffiliate->setCurrentRow(chosen, QItemSelectionModel::ClearAndSelect);
    UpdateOK();
}

QString TfmTollwardAffiliateInfo::AffiliateName() const
{
    const QList<QListWidgetItem *> chosen = lbAffiliate->selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

QString TfmTollwardAffiliateInfo::AffiliateMemberNumber() const
{
    return ledCardNumber->text();
}

void TfmTollwardAffiliateInfo::UpdateOK()
{
    const QList<QListWidgetItem *> chosen = lbAffiliate->selectedItems();
    const int item = chosen.isEmpty() ? -1 : lbAffiliate->row(chosen.first());
    const QString number = ledCardNumber->text();
    btnOK->setEnabled(AffiliateOkEnabled(item, number));
    const QString warning = AffiliateWarningText(number);
    lblExpiryWarning->setText(warning);
    lblExpiryWarning->setVisible(!warning.isEmpty());
    ledCardNumber->setAccessibleDescription(warning);
}
