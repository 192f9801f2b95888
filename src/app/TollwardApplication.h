#pragma once
// The application object: its event loop shows a TollwardError's message in an
// error box and lets a SilentAbort end its operation quietly; a close request of
// the desktop session (SIGTERM, SIGINT) closes the main window as its close button would.
#include <QApplication>
#include <QPointer>

class Prompter;
class QSocketNotifier;

class TollwardApplication : public QApplication {
    Q_OBJECT

public:
    TollwardApplication(int &argc, char **argv);
    ~TollwardApplication() override;

    void setPrompter(Prompter *prompter) { m_prompter = prompter; }
    // From now on SIGTERM and SIGINT close this window (settings written) instead of killing the process.
    void closeOnTerminationSignals(QWidget *window);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void terminationRequested();

    Prompter *m_prompter = nullptr;
    QPointer<QWidget> m_window;
    QSocketNotifier *m_notifier = nullptr;
};
