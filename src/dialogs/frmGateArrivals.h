#pragma once
// TfmGateArrivals: arrivals per hour of one day, for each gate and all gates together, as a
// chart and as a table (the table is what a screen reader reads), so the next gate roster
// can follow the peaks. Opened from the records editor.
#include <QDate>
#include <QDialog>
#include <QList>
#include <QStringList>
#include <vector>

class QChartView;
class QComboBox;
class QLabel;
class QTableWidget;

// One gate's arrivals: the "Date" texts of its gate records ("dd/mm/yyyy hh:nn", day first).
struct GateArrivals {
    QString Gate; // "A", "B (laptop2)"
    QStringList Dates;
};

// Counts per hour of the day (index 0 to 23) for one gate on one day; dates that cannot be
// read are not counted.
std::vector<int> ArrivalsPerHour(const QStringList &dates, QDate day);
// The days any gate had an arrival on, in order.
QList<QDate> ArrivalDays(const QList<GateArrivals> &gates);

class TfmGateArrivals : public QDialog {
    Q_OBJECT

public:
    // day: the one shown first; not an arrival day: the last day with arrivals.
    TfmGateArrivals(const QList<GateArrivals> &gates, QDate day, QWidget *parent = nullptr);

    QComboBox *cbxArrivalsDay = nullptr;
    QChartView *chvArrivals = nullptr;
    QTableWidget *tblArrivals = nullptr; // a row per hour; a column per gate, then "All gates"
    QLabel *lblArrivalsNone = nullptr;

    void ShowDay(QDate day);

private:
    QList<GateArrivals> m_gates;
    QList<QDate> m_days;
};
