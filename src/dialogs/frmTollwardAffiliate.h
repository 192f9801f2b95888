#pragma once
// TfmTollwardAffiliateInfo: the affiliate dialog. Gate staff choose the affiliated
// society and type the membership number from the member's card; under the Australian
// rules it says that an affiliate must sign an indemnity. The rules are those of
// signin/Affiliate.h.
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfmTollwardAffiliateInfo : public QDialog {
    Q_OBJECT

public:
    explicit TfmTollwardAffiliateInfo(QWidget *parent = nullptr);

    void SetUp(const QString &affiliateName, const QString &memberNumber, bool australia);
    QString AffiliateName() const;         // the chosen society
    QString AffiliateMemberNumber() const; // the number as typed

    QLabel *Label1 = nullptr;
    QListWidget *lbAffiliate = nullptr;
    QLineEdit *ledCardNumber = nullptr;
    QLabel *lblIndemnity = nullptr;
    QLabel *lblExpiryWarning = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void UpdateOK(); // the update rule
};
