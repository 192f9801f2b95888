#pragma once
// TfmTollwardCasual: the walk-up dialog. It collects a walk-up attendee's legal name and
// e-mail, full event or day trip, booking type and days, and works out the fee from the
// price list. The rules are those of signin/WalkUp.h; the dialog shows their state.
#include "signin/WalkUp.h"

#include <QDialog>
#include <functional>

class Prompter;
class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfmTollwardCasual : public QDialog {
    Q_OBJECT

public:
    explicit TfmTollwardCasual(Prompter &prompter, QWidget *parent = nullptr);

    // today: the user's locale's abbreviated name of today ("Fri").
    void SetUp(const QStringList &priceList, const QString &name, const QString &email, bool adult,
               const QString &today);
    WalkUpResults Results() const { return CasualResults(m_state); }
    const CasualDialogState &State() const { return m_state; }

    QLineEdit *ledName = nullptr;
    QLineEdit *ledEmail = nullptr;
    QLabel *lblEmailError = nullptr;
    QGroupBox *rgAttendance = nullptr;
    QButtonGroup *rgAttendanceItems = nullptr; // 0 "Full event", 1 "Day trip"
    QListWidget *lbBookingType = nullptr;
    QLabel *lblWhichDays = nullptr;
    QListWidget *lbDays = nullptr;
    QLineEdit *edType = nullptr;
    QLineEdit *edInfo = nullptr;
    QLineEdit *edAge = nullptr;
    QLineEdit *edOwed = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The form, built row by row.
    void buildIdentity(QGridLayout *grid);
    void buildAttendance(QGridLayout *grid);
    void buildChoices(QGridLayout *grid);
    void buildFee(QGridLayout *grid);
    void buildButtons(QGridLayout *grid);
    void setTabOrders();
    void connectEvents();

    void rgAttendanceClick(int item);
    void lbBookingTypeClick();
    void lbDaysClick();
    void editChange();
    void pullEdits();
    // Runs a rule on the edits' texts, shows a failure and the state it leaves.
    void run(const std::function<QString()> &rule);
    void render();
    void sizeList(QListWidget *list);

    // The prompter the dialog's guarded handlers report through (connectGuarded).
    friend Prompter &GuardPrompter(const TfmTollwardCasual &dialog) { return dialog.m_prompter; }

    Prompter &m_prompter;
    CasualDialogState m_state;
    bool m_rendering = false;
};
