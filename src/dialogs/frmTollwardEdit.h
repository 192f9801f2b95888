#pragma once
// TfmTollwardEdit: the gate records editor, a modal window over the gate records table.
// Cells are edited in place, records inserted (Insert) and deleted after a question
// (Ctrl+Delete); Save leaves it with OK, the other ways out with Cancel. While it is
// shown, "Date" and "Gate ID" are read-only and the records are in name order; its
// filter box narrows them as the Sign-in page's does. Export writes the records to a CSV
// file and Day totals sums a day's takings; both close it like Cancel afterwards.
// The owner's loop (btnEditGateRecordsClick) asks the question about unsaved changes.
#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <vector>

class Clock;
class GateEditSession;
class Prompter;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class Shell;
class TClickLabel;
class TdmGate;
class TGateGridModel;
class TGrid;

// Another gate of the event, as the shared gates folder shows it.
struct TEditorGate {
    QString Name;        // "B (laptop2)"
    QString RecordsFile; // its published records file
    QStringList Dates;   // its records' "Date" texts
};

struct EditorServices {
    Prompter *prompter = nullptr;
    Shell *shell = nullptr;
    const Clock *clock = nullptr;
    QString DataFolder; // with its trailing separator
    QString EventName;  // as it may stand in a file name
    QString GatePerson; // named in the edit log
    // With a shared gates folder: this gate's name, the other gates of this run of the
    // event (Day totals per gate and combined, the arrivals chart), and the bookings signed
    // in at more than one gate, in words.
    QString ThisGate;
    std::vector<TEditorGate> OtherGates;
    QStringList DoubleSignIns;
};

class TfmTollwardEdit : public QDialog {
    Q_OBJECT

public:
    // session: how Export writes pending changes; null shows the records read-only
    // (nothing can be changed and nothing is written to the gate records file).
    TfmTollwardEdit(TdmGate &gate, GateEditSession *session, const EditorServices &services, QWidget *parent = nullptr);
    ~TfmTollwardEdit() override;

    // Set by any field change, insertion or deletion; cleared by Export.
    bool Modified() const { return m_modified; }
    bool ReadOnlyView() const { return m_session == nullptr; }

    // The grid's columns: field names, in column order.
    static QStringList GridFieldNames();

    TClickLabel *lblFilter = nullptr;
    QLineEdit *Filter = nullptr;
    QLabel *lblWarning = nullptr;
    QPushButton *btnCalcDayTotals = nullptr;
    QPushButton *btnExport = nullptr;
    QPushButton *btnArrivals = nullptr;
    QLabel *lblDoubleSignIns = nullptr; // the bookings signed in at more than one gate
    TGrid *grGate = nullptr;
    QPushButton *btnSave = nullptr;
    QLabel *lblSignedIn = nullptr;
    QLabel *lblData = nullptr;
    QPushButton *btnCancel = nullptr;
    QAction *acInsertRecord = nullptr;
    QAction *acDeleteRecord = nullptr;

    void FormActivate();
    void FormClose();
    void lblFilterClick();
    void FilterChange();
    void grGateTitleClick(int column);
    void btnExportClick();
    void btnCalcDayTotalsClick();
    void btnArrivalsClick();
    // With other gates: the totals of each gate and of all gates together, after this gate's.
    QString OtherGatesDayTotals(double day);
    void acInsertRecordExecute();
    void acDeleteRecordExecute();
    void ShowCellText();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void buildTopPanel();
    void buildGrid();
    void buildBottomPanel();
    void buildGatesPanel();
    void setModified();
    void showCount();
    // The prompter the editor's guarded handlers report through (connectGuarded).
    friend Prompter &GuardPrompter(const TfmTollwardEdit &editor) { return *editor.m_services.prompter; }

    TdmGate &m_gate;
    GateEditSession *m_session;
    EditorServices m_services;
    TGateGridModel *m_model = nullptr;
    QList<int> m_widths;
    bool m_active = false;
    bool m_modified = false;
    int m_count = 0;
    int m_sortColumn = -1;
    int m_sortState = -1;      // -1 never clicked; else the last ToggleSortIndex result
    QString m_outerFilterText; // the filter state the Sign-in page left, given back at close
    bool m_outerHideSignedIn = false;
};
