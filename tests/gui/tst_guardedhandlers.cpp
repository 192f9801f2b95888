// A handler connected with connectGuarded that throws: the user is told through the
// window's prompter, the window goes on working, and the handler runs again next time.
#include "StewardWindow.h"
#include "platform/TollwardError.h"
#include "util/mrvnzUtils.h"
#include "widgets/Guarded.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <new>
#include <stdexcept>

class TestGuardedHandlers : public QObject {
    Q_OBJECT

private slots:
    void aThrowingHandlerIsToldAndTheWindowGoesOn_data();
    void aThrowingHandlerIsToldAndTheWindowGoesOn();
    void theSignalsArgumentsReachTheHandler();
};

void TestGuardedHandlers::aThrowingHandlerIsToldAndTheWindowGoesOn_data()
{
    QTest::addColumn<int>("thrown"); // 0 TollwardError, 1 another std::exception, 2 bad_alloc, 3 SilentAbort
    QTest::addColumn<QStringList>("errors");

    const QString unexpected = QStringLiteral("Tollward stopped this operation after an unexpected error:\r\n");
    const QString tell = QStringLiteral("\r\n\r\nPlease tell ") + SupportEmail()
                         + QStringLiteral(" what you were doing when it happened.");
    QTest::newRow("the program's own error shows its message as it is")
        << 0 << QStringList{QStringLiteral("The gate records file is locked")};
    QTest::newRow("any other exception shows its text in the unexpected-error message")
        << 1 << QStringList{unexpected + QStringLiteral("vector index out of range") + tell};
    QTest::newRow("running out of memory says so")
        << 2 << QStringList{unexpected + QStringLiteral("Not enough memory (std::bad_alloc)") + tell};
    QTest::newRow("a silent abort ends the handler without a message") << 3 << QStringList{};
}

void TestGuardedHandlers::aThrowingHandlerIsToldAndTheWindowGoesOn()
{
    QFETCH(int, thrown);
    QFETCH(QStringList, errors);
    StewardWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = w.window();
    QCOMPARE(control<QTableView>(win, "grBook")->model()->rowCount(), 3);

    auto *button = new QPushButton(QStringLiteral("Throw"), control<QWidget>(win, "SignIn"));
    int runs = 0;
    connectGuarded(button, &QPushButton::clicked, &win, [&] {
        ++runs;
        switch (thrown) {
        case 0: throw TollwardError(QStringLiteral("The gate records file is locked"));
        case 1: throw std::out_of_range("vector index out of range");
        case 2: throw std::bad_alloc();
        default: throw SilentAbort();
        }
    });
    w.f.prompter.clear();
    button->click();
    QCOMPARE(runs, 1);
    QCOMPARE(w.told(FakePrompter::Error), errors);
    QCOMPARE(w.f.prompter.count(), int(errors.size()));

    // The window's own handlers still run, and so does this one, each time.
    QTest::keyClicks(control<QLineEdit>(win, "Filter"), QStringLiteral("zzz"));
    QCOMPARE(control<QTableView>(win, "grBook")->model()->rowCount(), 0);
    control<QLineEdit>(win, "Filter")->clear();
    QCOMPARE(control<QTableView>(win, "grBook")->model()->rowCount(), 3);
    button->click();
    QCOMPARE(runs, 2);
    QCOMPARE(w.told(FakePrompter::Error), errors + errors);
}

void TestGuardedHandlers::theSignalsArgumentsReachTheHandler()
{
    StewardWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = w.window();
    auto *box = new QLineEdit(control<QWidget>(win, "SignIn"));
    QStringList seen;
    connectGuarded(box, &QLineEdit::textEdited, &win, [&](const QString &text) {
        seen << text;
        if (text.endsWith(u'!'))
            throw TollwardError(QStringLiteral("Refused: ") + text);
    });
    w.f.prompter.clear();
    QTest::keyClicks(box, QStringLiteral("ab!c"));
    QCOMPARE(seen, (QStringList{"a", "ab", "ab!", "ab!c"}));
    QCOMPARE(w.told(FakePrompter::Error), QStringList{QStringLiteral("Refused: ab!")});
}

QTEST_MAIN(TestGuardedHandlers)
#include "tst_guardedhandlers.moc"
