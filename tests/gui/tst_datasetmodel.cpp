// TDataSetModel: rows and cells of a table, its notifications as model signals, and a
// view's current row kept with the table's current record.
#include "widgets/TDataSetModel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

void declare(TClientDataSet &t)
{
    t.Name = QStringLiteral("cdsPeople");
    t.AddField(QStringLiteral("Id"), TFieldType::ftInteger);
    t.AddField(QStringLiteral("Name"), TFieldType::ftString, 20);
    t.AddField(QStringLiteral("Member"), TFieldType::ftBoolean);
    t.AddField(QStringLiteral("Secret"), TFieldType::ftString, 20).Visible = false;
    t.IndexDefs().Add(QStringLiteral("iName"), QStringLiteral("Name"), false);
}

void add(TClientDataSet &t, int id, const QString &name, bool member = false)
{
    t.Append();
    t.FieldByName(QStringLiteral("Id")).SetAsInteger(id);
    t.FieldByName(QStringLiteral("Name")).SetAsString(name);
    t.FieldByName(QStringLiteral("Member")).SetAsBoolean(member);
    t.Post();
}

QStringList names(const QAbstractItemModel &m, int column)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, column).data().toString();
    return out;
}

const QList<GridColumn> kColumns = {{QStringLiteral("Name"), QStringLiteral("Who"), 120},
                                    {QStringLiteral("Id"), QString(), 40},
                                    {QStringLiteral("Nowhere"), QStringLiteral("Gone"), 30}};

} // namespace

class TstDataSetModel : public QObject {
    Q_OBJECT

private slots:
    void cellsAndHeaders();
    void allVisibleFieldsWhenNoColumnsAreGiven();
    void followsTableChanges_data();
    void followsTableChanges();
    void quietWhileControlsDisabled();
    void viewSelectionMovesCurrentRecord();
    void deletingAndAddingUnderASelectingView_data();
    void deletingAndAddingUnderASelectingView();
    void colourHooksReadTheRowsRecord();
    void randomChangesKeepTheModelValid();
    void editingACellPostsTheRecord_data();
    void editingACellPostsTheRecord();
    void largeTableReadsOnlyRowsInView();
};

void TstDataSetModel::cellsAndHeaders()
{
    TClientDataSet t;
    declare(t);
    t.CreateDataSet();
    add(t, 1, QStringLiteral("Cy"), true);
    add(t, 2, QStringLiteral("Ann"));
    t.FieldByName(QStringLiteral("Name")).OnGetText = [](TField &f, QString &text, bool display) {
        text = display ? f.AsString().toUpper() : f.AsString();
    };
    TDataSetModel model(t, kColumns);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Who"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Id"));
    QCOMPARE(names(model, 0), (QStringList{"CY", "ANN"}));
    QCOMPARE(names(model, 1), (QStringList{"1", "2"}));
    QCOMPARE(names(model, 2), (QStringList{"", ""}));
    QCOMPARE(model.columnWidth(0), 120);
    QCOMPARE(model.columnOfField(QStringLiteral("id")), 1);
    QVERIFY(!model.columnField(2));
    QVERIFY(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
}

void TstDataSetModel::allVisibleFieldsWhenNoColumnsAreGiven()
{
    TClientDataSet t;
    declare(t);
    t.CreateDataSet();
    add(t, 1, QStringLiteral("Cy"), true);
    TDataSetModel model(t, {});
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Member"));
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("True"));
}

void TstDataSetModel::followsTableChanges_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("an appended record adds its row") << "append" << QStringList{"Cy", "Ann", "Bo", "Dee"};
    QTest::newRow("an edit changes its row") << "edit" << QStringList{"Cy", "Anne", "Bo"};
    QTest::newRow("a delete removes its row") << "delete" << QStringList{"Cy", "Bo"};
    QTest::newRow("a new index reorders the rows") << "index" << QStringList{"Ann", "Bo", "Cy"};
    QTest::newRow("an edit under an index moves its row") << "edit sorted" << QStringList{"Ann", "Cy", "Zed"};
    QTest::newRow("a filter hides rows") << "filter" << QStringList{"Cy", "Bo"};
    QTest::newRow("emptying the table leaves no rows") << "empty" << QStringList{};
    QTest::newRow("closing the table leaves no rows") << "close" << QStringList{};
    QTest::newRow("reverting the change log restores the rows") << "revert" << QStringList{"Cy", "Ann", "Bo"};
}

void TstDataSetModel::followsTableChanges()
{
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    TClientDataSet t;
    declare(t);
    t.CreateDataSet();
    add(t, 1, QStringLiteral("Cy"));
    add(t, 2, QStringLiteral("Ann"));
    add(t, 3, QStringLiteral("Bo"));
    t.MergeChangeLog();
    TDataSetModel model(t, kColumns);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    if (action == u"append") {
        add(t, 4, QStringLiteral("Dee"));
        QCOMPARE(model.currentRow(), 3);
    } else if (action == u"edit" || action == u"edit sorted") {
        if (action == u"edit sorted")
            t.SetIndexName(QStringLiteral("iName"));
        t.Locate(QStringLiteral("Id"), {action == u"edit" ? 2 : 3});
        t.Edit();
        t.FieldByName(QStringLiteral("Name"))
            .SetAsString(action == u"edit" ? QStringLiteral("Anne") : QStringLiteral("Zed"));
        t.Post();
    } else if (action == u"delete") {
        t.SetRecNo(2);
        t.Delete();
    } else if (action == u"index") {
        t.SetIndexName(QStringLiteral("iName"));
    } else if (action == u"filter") {
        t.OnFilterRecord = [](TClientDataSet &ds, bool &accept) {
            accept = ds.FieldByName(QStringLiteral("Id")).AsInteger() != 2;
        };
        t.SetFiltered(true);
    } else if (action == u"empty") {
        t.EmptyDataSet();
    } else if (action == u"close") {
        t.Close();
    } else if (action == u"revert") {
        t.First();
        while (!t.Eof())
            t.Delete();
        QCOMPARE(model.rowCount(), 0);
        t.CancelUpdates();
    }
    QCOMPARE(names(model, 0), expected);
    QCOMPARE(model.rowCount(), t.RecordCount());
}

void TstDataSetModel::quietWhileControlsDisabled()
{
    TClientDataSet t;
    declare(t);
    t.CreateDataSet();
    add(t, 1, QStringLiteral("Cy"));
    TDataSetModel model(t, kColumns);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    int resets = 0, inserts = 0;
    connect(&model, &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });
    connect(&model, &QAbstractItemModel::rowsInserted, this, [&inserts] { ++inserts; });
    {
        ControlsDisabler quiet(t);
        for (int i = 0; i < 50; ++i)
            add(t, 10 + i, QStringLiteral("N%1").arg(i));
        QCOMPARE(model.rowCount(), 1);
    }
    QCOMPARE(inserts, 0);
    QCOMPARE(resets, 1);
    QCOMPARE(model.rowCount(), 51);
}

void TstDataSetModel::viewSelectionMovesCurrentRecord()
{
    TClientDataSet t;
    declare(t);
    t.CreateDataSet();
    for (int i = 0; i < 20; ++i)
        add(t, i, QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')));
    TDataSetModel model(t, kColumns);
    QTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    model.connectSelection(view.selectionModel());
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.currentIndex().row(), 19); // the last appended record is current

    // A click on a row makes its record current.
    const QRect cell = view.visualRect(model.index(2, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(t.FieldByName(QStringLiteral("Id")).AsInteger(), 2);
    QCOMPARE(model.currentRow(), 2);
    // The keyboard too.
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(t.FieldByName(QStringLiteral("Id")).AsInteger(), 3);
    // And the other way: moving the table moves the view.
    QSignalSpy moved(&model, &TDataSetModel::currentRowChanged);
    QVERIFY(t.Locate(QStringLiteral("Name"), {QStringLiteral("N15")}));
    QCOMPARE(view.currentIndex().row(), 15);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.first().first().toInt(), 15);
}

void TstDataSetModel::deletingAndAddingUnderASelectingView_data()
{
    QTest::addColumn<bool>("byName"); // in the name order, or in stored order
    QTest::addColumn<bool>("rows");   // the view selects whole rows, or cells
    QTest::newRow("stored order, cells") << false << false;
    QTest::newRow("stored order, rows") << false << true;
    QTest::newRow("name order, cells") << true << false;
}

// The view moves its selection while rows come and go; the table's change must still
// be made to the record it was asked for, and only to it.
void TstDataSetModel::deletingAndAddingUnderASelectingView()
{
    QFETCH(bool, byName);
    QFETCH(bool, rows);
    TClientDataSet t;
    declare(t);
    t.CreateDataSet();
    for (const char *name : {"Ann", "Bob", "Cy", "Di"})
        add(t, int(t.RecordCount()) + 1, QLatin1String(name));
    if (byName)
        t.SetIndexName(QStringLiteral("iName"));
    TDataSetModel model(t, kColumns);
    QAbstractItemModelTester tester(&model);
    QTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    model.connectSelection(view.selectionModel());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto stored = [&t] {
        QStringList out;
        t.ForEachRecord([&] { out << t.FieldByName(QStringLiteral("Name")).AsString(); });
        return out;
    };

    view.setCurrentIndex(model.index(1, 0));
    QCOMPARE(t.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Bob"));
    t.Delete();
    QCOMPARE(stored(), (QStringList{"Ann", "Cy", "Di"}));
    QCOMPARE(names(model, 0), (QStringList{"Ann", "Cy", "Di"}));
    QCOMPARE(view.currentIndex().row(), t.RecNo() - 1);

    // A record added in front of the selected one.
    view.setCurrentIndex(model.index(2, 0));
    add(t, 9, QStringLiteral("Al"));
    QCOMPARE(t.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Al"));
    QCOMPARE(view.currentIndex().row(), t.RecNo() - 1);
    view.setCurrentIndex(model.index(model.rowCount() - 1, 0));
    t.Delete();
    QCOMPARE(stored().size(), 3);
    QVERIFY(!stored().contains(byName ? QStringLiteral("Di") : QStringLiteral("Al")));
    QCOMPARE(names(model, 0), stored());
}

void TstDataSetModel::colourHooksReadTheRowsRecord()
{
    TClientDataSet t;
    declare(t);
    t.CreateDataSet();
    add(t, 1, QStringLiteral("Cy"), true);
    add(t, 2, QStringLiteral("Ann"));
    TDataSetModel model(t, kColumns);
    model.RowBackground = [&t](int) {
        return t.FieldByName(QStringLiteral("Member")).AsBoolean() ? QColor(Qt::lightGray) : QColor();
    };
    model.CellForeground = [](int, int column) { return column == 1 ? QColor(Qt::red) : QColor(); };
    model.HeaderForeground = [](int column) { return column == 0 ? QColor(Qt::darkGreen) : QColor(Qt::black); };
    t.Last(); // the hooks must not depend on the current record
    QCOMPARE(model.index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::lightGray));
    QVERIFY(!model.index(1, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(model.index(1, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    QVERIFY(!model.index(1, 0).data(Qt::ForegroundRole).isValid());
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::darkGreen));
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    QCOMPARE(t.RecNo(), 2);
}

void TstDataSetModel::randomChangesKeepTheModelValid()
{
    TClientDataSet t;
    declare(t);
    t.CreateDataSet();
    TDataSetModel model(t, kColumns);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TField &id = t.FieldByName(QStringLiteral("Id"));
    t.OnFilterRecord = [&id](TClientDataSet &, bool &accept) { accept = id.AsInteger() % 4 != 0; };
    uint32_t state = 12345;
    auto random = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % uint32_t(n));
    };
    for (int step = 0; step < 400; ++step) {
        const int op = random(10);
        if (op <= 3 || t.IsEmpty()) {
            random(2) && !t.IsEmpty() ? t.Insert() : t.Append();
            id.SetAsInteger(random(1000));
            t.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("N%1").arg(random(1000)));
            t.Post();
        } else if (op <= 5) {
            t.SetRecNo(1 + random(t.RecordCount()));
            t.Edit();
            t.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("N%1").arg(random(1000)));
            t.Post();
        } else if (op <= 7) {
            t.SetRecNo(1 + random(t.RecordCount()));
            t.Delete();
        } else if (op == 8) {
            t.SetFiltered(!t.Filtered());
        } else {
            t.SetIndexName(t.IndexName().isEmpty() ? QStringLiteral("iName") : QString());
        }
        QCOMPARE(model.rowCount(), t.RecordCount());
        QCOMPARE(model.currentRow(), t.RecNo() - 1);
    }
    QStringList expected;
    for (t.First(); !t.Eof(); t.Next())
        expected << t.FieldByName(QStringLiteral("Name")).AsString();
    QCOMPARE(names(model, 0), expected);
}

void TstDataSetModel::editingACellPostsTheRecord_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("error");
    QTest::newRow("a name is stored") << true << 0 << "Zed" << true << "";
    QTest::newRow("a number is stored") << true << 1 << "42" << true << "";
    QTest::newRow("text in a number column is refused with a message")
        << true << 1 << "x" << false << "'x' is not a valid value for field 'Id'";
    QTest::newRow("a model that is not editable refuses") << false << 0 << "Zed" << false << "";
}

void TstDataSetModel::editingACellPostsTheRecord()
{
    QFETCH(bool, editable);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(bool, stored);
    QFETCH(QString, error);
    TClientDataSet t;
    declare(t);
    t.CreateDataSet();
    add(t, 1, QStringLiteral("Cy"));
    add(t, 2, QStringLiteral("Ann"));
    TDataSetModel model(t, kColumns);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.Editable = editable;
    QString shown;
    model.OnEditError = [&shown](const QString &message) { shown = message; };
    const QString before = model.index(0, column).data().toString();
    QCOMPARE(model.setData(model.index(0, column), typed), stored);
    QCOMPARE(t.State(), TDataSetState::dsBrowse);
    QCOMPARE(model.index(0, column).data().toString(), stored ? typed : before);
    QCOMPARE(shown, error);
    QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsEditable)); // no field behind it
}

void TstDataSetModel::largeTableReadsOnlyRowsInView()
{
    TClientDataSet t;
    declare(t);
    t.CreateDataSet();
    {
        ControlsDisabler quiet(t);
        for (int i = 0; i < 100000; ++i)
            add(t, i, QStringLiteral("N%1").arg(i));
    }
    int reads = 0;
    t.FieldByName(QStringLiteral("Name")).OnGetText = [&reads](TField &f, QString &text, bool) {
        ++reads;
        text = f.AsString();
    };
    TDataSetModel model(t, kColumns);
    QTableView view;
    view.setModel(&model);
    model.connectSelection(view.selectionModel());
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(model.rowCount(), 100000);
    QVERIFY2(reads > 0 && reads < 2000, qPrintable(QString::number(reads)));
    QCOMPARE(view.currentIndex().row(), 99999);
}

QTEST_MAIN(TstDataSetModel)
#include "tst_datasetmodel.moc"
