#pragma once
// TfmTollwardGoLive: the small modal dialog of Go Live, where the steward leaves out the
// steps that are not to run now. OK is enabled while at least one step is chosen.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TfmTollwardGoLive : public QDialog {
    Q_OBJECT

public:
    explicit TfmTollwardGoLive(QWidget *parent = nullptr);

    QLabel *lblInstructions = nullptr; // on the green top panel
    QCheckBox *cbClearTollwardRecords = nullptr;
    QCheckBox *cbRemoveUnencryptedBookings = nullptr;
    QCheckBox *cbFetchData = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    static QString InstructionsText();

    // Any click on a box: OK follows whether a box is checked.
    void CheckBoxClick();
};
