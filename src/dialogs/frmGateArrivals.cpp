#include "dialogs/frmGateArrivals.h"

#include "table/DateTime.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

// Gate records store their date day first, whatever the short date format is.
bool readArrival(const QString &text, QDateTime &when)
{
    TDateTime value = 0;
    if (!TryStrToDateTime(text, value, QStringLiteral("dd/mm/yyyy")))
        return false;
    when = QDateTimeFromDateTime(value);
    return when.isValid();
}

QString hourText(int hour)
{
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

} // namespace

std::vector<int> ArrivalsPerHour(const QStringList &dates, QDate day)
{
    std::vector<int> counts(24, 0);
    for (const QString &text : dates) {
        QDateTime when;
        if (readArrival(text, when) && when.date() == day)
            ++counts[size_t(when.time().hour())];
    }
    return counts;
}

QList<QDate> ArrivalDays(const QList<GateArrivals> &gates)
{
    QList<QDate> days;
    for (const GateArrivals &gate : gates)
        for (const QString &text : gate.Dates) {
            QDateTime when;
            if (readArrival(text, when) && !days.contains(when.date()))
                days.append(when.date());
        }
    std::sort(days.begin(), days.end());
    return days;
}

TfmGateArrivals::TfmGateArrivals(const QList<GateArrivals> &gates, QDate day, QWidget *parent)
    : QDialog(parent), m_gates(gates), m_days(ArrivalDays(gates))
{
    setObjectName(QStringLiteral("fmGateArrivals"));
    setWindowTitle(QStringLiteral("Arrivals per hour"));
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *dayLabel = new QLabel(QStringLiteral("Day:"), this);
    cbxArrivalsDay = new QComboBox(this);
    cbxArrivalsDay->setObjectName(QStringLiteral("cbxArrivalsDay"));
    dayLabel->setBuddy(cbxArrivalsDay);
    const QLocale locale(QLocale::English, QLocale::Australia);
    for (const QDate &d : std::as_const(m_days))
        cbxArrivalsDay->addItem(locale.toString(d, QStringLiteral("dddd d MMMM yyyy")), d);
    top->addWidget(dayLabel);
    top->addWidget(cbxArrivalsDay);
    top->addStretch(1);
    layout->addLayout(top);

    lblArrivalsNone = new QLabel(QStringLiteral("No gate records with a readable date."), this);
    lblArrivalsNone->setObjectName(QStringLiteral("lblArrivalsNone"));
    lblArrivalsNone->setVisible(m_days.isEmpty());
    layout->addWidget(lblArrivalsNone);

    auto *chart = new QChart;
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chvArrivals = new QChartView(chart, this);
    chvArrivals->setObjectName(QStringLiteral("chvArrivals"));
    chvArrivals->setAccessibleName(QStringLiteral("Arrivals per hour chart"));
    chvArrivals->setAccessibleDescription(QStringLiteral("The same counts are in the table beside the chart"));
    chvArrivals->setRenderHint(QPainter::Antialiasing);
    chvArrivals->setMinimumSize(480, 300);

    tblArrivals = new QTableWidget(this);
    tblArrivals->setObjectName(QStringLiteral("tblArrivals"));
    tblArrivals->setAccessibleName(QStringLiteral("Arrivals per hour"));
    tblArrivals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblArrivals->verticalHeader()->setVisible(true);

    auto *body = new QHBoxLayout;
    body->addWidget(chvArrivals, 3);
    body->addWidget(tblArrivals, 1);
    layout->addLayout(body, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnArrivalsClose"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbxArrivalsDay, &QComboBox::currentIndexChanged, this,
            [this](int index) { ShowDay(cbxArrivalsDay->itemData(index).toDate()); });

    const qsizetype at = m_days.indexOf(day);
    if (at >= 0)
        cbxArrivalsDay->setCurrentIndex(int(at));
    else if (!m_days.isEmpty())
        cbxArrivalsDay->setCurrentIndex(int(m_days.size() - 1));
    ShowDay(cbxArrivalsDay->currentData().toDate());
    resize(900, 480);
}

void TfmGateArrivals::ShowDay(QDate day)
{
    std::vector<std::vector<int>> counts;
    std::vector<int> all(24, 0);
    for (const GateArrivals &gate : std::as_const(m_gates)) {
        counts.push_back(ArrivalsPerHour(gate.Dates, day));
        for (size_t h = 0; h < 24; ++h)
            all[h] += counts.back()[h];
    }
    // From the first hour anyone arrived to the last.
    int first = 24;
    int last = -1;
    for (int h = 0; h < 24; ++h)
        if (all[size_t(h)] > 0) {
            first = std::min(first, h);
            last = h;
        }

    QStringList hours;
    for (int h = first; h <= last; ++h)
        hours << hourText(h);

    QChart *chart = chvArrivals->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    chart->setTitle(
        day.isValid() ? QStringLiteral("Arrivals per hour, ")
                            + QLocale(QLocale::English, QLocale::Australia).toString(day, QStringLiteral("d MMM yyyy"))
                      : QStringLiteral("Arrivals per hour"));

    auto *bars = new QBarSeries;
    for (qsizetype g = 0; g < m_gates.size(); ++g) {
        auto *set = new QBarSet(QStringLiteral("Gate ") + m_gates[g].Gate);
        for (int h = first; h <= last; ++h)
            *set << counts[size_t(g)][size_t(h)];
        bars->append(set);
    }
    chart->addSeries(bars);
    auto *line = new QLineSeries;
    line->setName(QStringLiteral("All gates"));
    int peak = 0;
    for (int h = first; h <= last; ++h) {
        line->append(h - first, all[size_t(h)]);
        peak = std::max(peak, all[size_t(h)]);
    }
    chart->addSeries(line);

    auto *x = new QBarCategoryAxis;
    x->append(hours);
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    line->attachAxis(x);
    auto *y = new QValueAxis;
    y->setRange(0, std::max(1, peak));
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTitleText(QStringLiteral("People"));
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
    line->attachAxis(y);

    QStringList columns;
    for (const GateArrivals &gate : std::as_const(m_gates))
        columns << QStringLiteral("Gate ") + gate.Gate;
    columns << QStringLiteral("All gates");
    tblArrivals->clear();
    tblArrivals->setColumnCount(int(columns.size()));
    tblArrivals->setHorizontalHeaderLabels(columns);
    tblArrivals->setRowCount(int(hours.size()));
    tblArrivals->setVerticalHeaderLabels(hours);
    for (int h = first; h <= last; ++h) {
        const int row = h - first;
        for (qsizetype g = 0; g < m_gates.size(); ++g)
            tblArrivals->setItem(row, int(g), new QTableWidgetItem(QString::number(counts[size_t(g)][size_t(h)])));
        tblArrivals->setItem(row, int(m_gates.size()), new QTableWidgetItem(QString::number(all[size_t(h)])));
    }
    tblArrivals->resizeColumnsToContents();
}
