#pragma once
// A main window on an event of its own folder ("event/" under the program folder), with
// three bookings of which Ann's is signed in, the registry modules over a fake download,
// and a driver that works the Go Live dialog from the keyboard once it is up.
#include "../SignInFixtures.h"
#include "RegistryWindow.h"
#include "dialogs/frmTollwardGoLive.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

inline const QByteArray stewardSettings = "[TfmTollwardMain]\r\n"
                                          "edEventName=Midwinter Feast\r\n"
                                          "edRawBookingsInfo=bookings.csv\r\n"
                                          "cbSaveTransformedSpreadsheet=TRUE\r\n"
                                          + kBookingGridFields
                                          + "[MiscSettings]\r\n"
                                            "RegistryHostAU=au.test\r\n"
                                            "RegistryHostNZ=nz.test\r\n"
                                            "RegistrySiteAU=https://au.example/renew\r\n"
                                            "RegistrySiteNZ=https://nz.example/renew\r\n";

struct StewardWindow : ModulesWindow<FakeHttp> {

    explicit StewardWindow(bool withBookings = true, const QByteArray &settings = stewardSettings)
    {
        f.write(QStringLiteral("event/Event.INI"), settings);
        if (withBookings)
            f.write(QStringLiteral("event/bookings.csv"), registryBookings);
        f.clock.time = QDateTime(QDateTime::currentDateTime().date().addDays(1), QTime(9, 5));
        // Ann is signed in already.
        TdmGate before(f.prompter, f.shell);
        before.LoadGateRecords(gateFile());
        before.AppendGateRecord(QStringLiteral("\"05/03/2025 09:15\",\"B1\",\"Ann Smith\""));
    }
    bool start() { return startActive({QStringLiteral("event/Event.INI")}); }
    QString dataFolder() const { return f.programFolder() + QStringLiteral("event/"); }
    QString gateFile() const { return dataFolder() + QStringLiteral("Tollward.dat"); }
    QString csv() const { return dataFolder() + QStringLiteral("bookings.csv"); }
    QString scrambledCopy() const { return dataFolder() + QStringLiteral("bookings.DAT"); }
    TfmTollwardMain &window() { return *f.window; }
    // What the user was told since the start-up.
    QStringList told(FakePrompter::Kind kind) const { return f.prompter.texts(kind); }
    QStringList gateIds()
    {
        QStringList ids;
        gate.cdsBookings.ForEachRecord(
            [&] { ids << gate.cdsBookings.FieldByName(QStringLiteral("Gate ID")).AsString(); });
        return ids;
    }
    // The Setup page as the steward opens it, and one of its buttons pressed with Space.
    void press(QPushButton *button)
    {
        QTest::keyClick(f.window.get(), Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
        control<QTabWidget>(*f.window, "PageControl")->setCurrentWidget(control<QWidget>(*f.window, "Setup"));
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }
};

// Works the Go Live dialog once it shows: Space on each box to clear, then Enter (OK) or
// Escape (Cancel). inspect runs first, with the dialog as it opened.
class GoLiveDialogDriver : public QObject {
public:
    explicit GoLiveDialogDriver(QStringList boxesToClear, bool ok = true,
                                std::function<void(TfmTollwardGoLive &)> inspect = {})
        : m_boxes(std::move(boxesToClear)), m_ok(ok), m_inspect(std::move(inspect))
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &GoLiveDialogDriver::poll);
        m_timer.start();
    }
    bool seen = false;

private:
    void poll()
    {
        auto *dialog = qobject_cast<TfmTollwardGoLive *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        m_timer.stop();
        seen = true;
        if (m_inspect)
            m_inspect(*dialog);
        for (const QString &name : m_boxes) {
            auto *box = dialog->findChild<QCheckBox *>(name);
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        }
        if (m_ok && dialog->btnOK->isEnabled())
            QTest::keyClick(dialog, Qt::Key_Return);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
    }
    QStringList m_boxes;
    bool m_ok;
    std::function<void(TfmTollwardGoLive &)> m_inspect;
    QTimer m_timer;
};
