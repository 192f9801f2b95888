#pragma once
// A main window on a small event with three gate records, and a driver that works the
// records editor while the Gate records button's loop runs it (one step per showing).
#include "WindowFixture.h"
#include "dialogs/frmTollwardEdit.h"
#include "gate/GateEdits.h"
#include "gate/dmTollward.h"
#include "widgets/TClickLabel.h"
#include "widgets/TGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

inline const QByteArray kEditorSettings = "[TfmTollwardMain]\r\n"
                                          "edEventName=Midwinter\r\n"
                                          "edRawBookingsInfo=bookings.csv\r\n"
                                          "edTollward=JB\r\n"
                                          + kBookingGridFields;

inline const QByteArray kEditorBookings = "Booking ID,First Name,Last Name,Society Name,Member No,Ticket,Age,E-mail\r\n"
                                          "B12,Ann,Smith,Lady Ann,4123,Adult weekend,Adult,ann@example.org\r\n"
                                          "B1,Bob,Osmium,Bob the Bold,77,Day,Adult,bob@example.org\r\n"
                                          "B3,Cy,Ng,,,Child weekend,Child,cy@example.org\r\n";

// The gate record line of a sign-in.
inline QString editorGateLine(const QString &date, const QString &bookingId, const QString &name, const QString &paid,
                              const QString &how, const QString &plate)
{
    QStringList values = {date,
                          bookingId,
                          name,
                          QString(),
                          QString(),
                          QStringLiteral("4123"),
                          QStringLiteral("Current"),
                          QString(),
                          QStringLiteral("Adult weekend"),
                          QStringLiteral("Adult"),
                          paid,
                          how,
                          QStringLiteral("Card"),
                          plate,
                          QStringLiteral("JB"),
                          QString()};
    for (QString &v : values)
        v = u'"' + v + u'"';
    return values.join(u',');
}

// The gate module comes before the window's fixture, so that it outlives the window.
struct EditorGate {
    WindowFakes editorFakes;
    TdmGate gate{editorFakes.prompter, editorFakes.shell};
};

struct EditorFixture : EditorGate, WindowFixture {
    EditorFixture() : WindowFixture(editorFakes) {}

    QString gateFile() const { return programFolder() + QStringLiteral("Tollward.dat"); }
    QString logFile() const { return programFolder() + QStringLiteral("TollwardEdits.csv"); }

    // Ann A001 (5 March, 25.00 cash), Bob A002 (5 March, 10.00 EFTPOS), Cy A003 (6 March, 7.50 cash).
    bool startWithRecords()
    {
        write(QStringLiteral("Tollward.INI"), kEditorSettings);
        write(QStringLiteral("bookings.csv"), kEditorBookings);
        clock.time = QDateTime::currentDateTime().addDays(1); // the files are not from the future
        gate.LoadGateRecords(gateFile());
        gate.AppendGateRecord(editorGateLine("05/03/2025 09:15", "B12", "Ann Smith", "25.00", "Cash", "ANN1"));
        gate.AppendGateRecord(editorGateLine("05/03/2025 10:00", "B1", "Bob Osmium", "10.00", "EFTPOS 77", "XYZ9"));
        gate.AppendGateRecord(editorGateLine("06/03/2025 08:30", "B3", "Cy Ng", "7.50", "cash", ""));
        gate.cdsGate.Close();
        create();
        window->SetGateModule(&gate);
        window->show();
        if (!QTest::qWaitFor([this] { return window->Started(); }, 5000))
            return false;
        prompter.clear();
        return true;
    }

    // The names of the stored gate records, in stored order.
    QStringList storedNames()
    {
        TdmGate stored(prompter, shell);
        stored.LoadGateRecords(gateFile());
        QStringList names;
        for (stored.cdsGate.First(); !stored.cdsGate.Eof(); stored.cdsGate.Next())
            names << stored.cdsGate.FieldByName(QStringLiteral("Mundane Name")).AsString();
        return names;
    }

    // Each step works one showing of the editor and should leave it; the button's loop
    // shows it again when the question is answered No. Returns the number of showings.
    int runEditor(QList<std::function<void(TfmTollwardEdit &)>> steps)
    {
        return runEditorFrom(control<QPushButton>(*window, "btnEditGateRecords"), steps);
    }

    int runEditorFrom(QPushButton *button, QList<std::function<void(TfmTollwardEdit &)>> steps)
    {
        int shown = 0;
        int waited = 0;
        bool busy = false;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *editor = window->findChild<TfmTollwardEdit *>();
            if (busy || !editor || !editor->isVisible())
                return;
            // Shortcuts and the focus work in the active window: wait for it (a while at most).
            if (QApplication::activeWindow() != editor && ++waited < 200)
                return;
            waited = 0;
            busy = true;
            ++shown;
            if (steps.isEmpty()) {
                // Shown more often than the test expects (the count tells): leave, throwing away.
                prompter.answers.prepend(true);
                editor->reject();
            } else
                steps.takeFirst()(*editor);
            busy = false;
        });
        timer.start();
        button->click();
        timer.stop();
        return shown;
    }
};

// The row of the grid that shows a legal name, -1 when none.
inline int editorRowOf(TfmTollwardEdit &editor, const QString &name)
{
    QAbstractItemModel *model = editor.grGate->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 1).data().toString() == name)
            return row;
    return -1;
}

inline int editorColumnOf(TfmTollwardEdit &editor, const QString &title)
{
    QAbstractItemModel *model = editor.grGate->model();
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->headerData(column, Qt::Horizontal).toString() == title)
            return column;
    return -1;
}

inline QStringList editorNames(TfmTollwardEdit &editor)
{
    QStringList names;
    QAbstractItemModel *model = editor.grGate->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 1).data().toString();
    return names;
}

// The box of the cell being edited (closed boxes linger hidden until they are deleted).
inline QLineEdit *editorCellBox(TfmTollwardEdit &editor)
{
    for (QLineEdit *box : editor.grGate->viewport()->findChildren<QLineEdit *>())
        if (box->isVisible())
            return box;
    return nullptr;
}

// Types a new value into a cell as a user does: F2, the old text selected away, Enter.
inline void editorTypeInto(TfmTollwardEdit &editor, const QString &name, const QString &title, const QString &text)
{
    editor.grGate->setFocus();
    editor.grGate->setCurrentIndex(
        editor.grGate->model()->index(editorRowOf(editor, name), editorColumnOf(editor, title)));
    QTest::keyClick(editor.grGate, Qt::Key_F2);
    QLineEdit *box = editorCellBox(editor);
    if (!box)
        return;
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents(); // the item view commits Enter a moment later
}

inline void editorDelete(TfmTollwardEdit &editor, const QString &name)
{
    editor.grGate->setFocus();
    editor.grGate->setCurrentIndex(editor.grGate->model()->index(editorRowOf(editor, name), 1));
    QTest::keyClick(editor.grGate, Qt::Key_Delete, Qt::ControlModifier);
}

inline void editorClickTitle(TfmTollwardEdit &editor, int column)
{
    QHeaderView *header = editor.grGate->horizontalHeader();
    editor.grGate->scrollTo(editor.grGate->model()->index(0, column));
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}
