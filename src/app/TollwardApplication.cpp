#include "app/TollwardApplication.h"

#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "widgets/Guarded.h"

#include <QIcon>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may do next to nothing; it writes one byte that the event loop then reads.
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

TollwardApplication::TollwardApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The application title. Only the name is set: desktops append an explicitly set display
    // name to every window title, and the main window's title is the program's own.
    setApplicationName(QStringLiteral("Tollward"));
    // The installed desktop entry and icon (packaging/): task bars show the program's icon, on
    // Wayland too. Beside the program, with no icon installed, the window keeps the default.
    setDesktopFileName(QStringLiteral("tollward"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("tollward")));
}

TollwardApplication::~TollwardApplication()
{
    if (m_notifier) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        delete m_notifier;
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
}

void TollwardApplication::closeOnTerminationSignals(QWidget *window)
{
    m_window = window;
    if (m_notifier)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return; // the default handling (end the process) stays
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TollwardApplication::terminationRequested);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void TollwardApplication::terminationRequested()
{
    char byte;
    [[maybe_unused]] const ssize_t got = ::read(signalPipe[1], &byte, 1);
    if (m_window)
        m_window->close();
    else
        quit();
}

bool TollwardApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const TollwardError &e) {
        if (m_prompter)
            m_prompter->error(e.message());
        else
            qWarning("%s", qPrintable(e.message()));
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        // The last stop for a handler that let something else through: said once, never a crash.
        if (m_prompter)
            m_prompter->error(UnexpectedErrorText(e));
        else
            qWarning("%s", e.what());
    }
    return false;
}
