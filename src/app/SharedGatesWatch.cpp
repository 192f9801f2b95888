#include "app/SharedGatesWatch.h"

#include "platform/Clock.h"
#include "platform/TollwardError.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

SharedGatesWatch::SharedGatesWatch(const Clock &clock, std::function<GateIdentity()> self,
                                   std::function<QString()> heartbeat, std::function<OwnRecords()> ownRecords,
                                   std::function<Bookings()> bookings, QObject *parent)
    : QObject(parent), m_clock(clock), m_self(std::move(self)), m_writeHeartbeat(std::move(heartbeat)),
      m_ownRecords(std::move(ownRecords)), m_bookings(std::move(bookings)), m_view(std::make_shared<SharedGatesView>())
{
    m_poll.setInterval(PollMilliseconds);
    m_heartbeat.setInterval(HeartbeatMilliseconds);
    connect(&m_poll, &QTimer::timeout, this, &SharedGatesWatch::RequestRead);
    connect(&m_heartbeat, &QTimer::timeout, this, &SharedGatesWatch::WriteHeartbeatNow);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SharedGatesWatch::RequestRead);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SharedGatesWatch::RequestRead);
    connect(&m_reading, &QFutureWatcher<Reading>::finished, this, &SharedGatesWatch::readDone);
}

SharedGatesWatch::~SharedGatesWatch()
{
    m_again = false;
    m_reading.waitForFinished();
}

void SharedGatesWatch::SetFolder(const QString &folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    m_view = std::make_shared<SharedGatesView>();
    m_readError.clear();
    m_heartbeatError.clear();
    if (folder.isEmpty()) {
        m_poll.stop();
        m_heartbeat.stop();
        emit viewChanged();
        return;
    }
    watchFolder();
    m_poll.start();
    m_heartbeat.start();
    RequestRead();
}

void SharedGatesWatch::watchFolder()
{
    // A folder that is not there yet (a share not mounted) is watched once a poll finds it.
    if (m_watcher.directories().isEmpty() && QDir(m_folder).exists())
        m_watcher.addPath(m_folder);
}

void SharedGatesWatch::RequestRead()
{
    if (m_folder.isEmpty())
        return;
    if (m_running) {
        m_again = true;
        return;
    }
    startRead();
}

void SharedGatesWatch::startRead()
{
    watchFolder();
    m_running = true;
    m_again = false;
    // Everything the worker needs is taken here, on the window's thread: the worker reads
    // files and nothing of the window, the clock or the tables.
    const QString folder = m_folder;
    const GateIdentity self = m_self();
    const TDateTime now = DateTimeFromQDateTime(m_clock.now());
    const std::shared_ptr<const SharedGatesView> previous = m_view;
    const OwnRecords own = m_ownRecords ? m_ownRecords() : nullptr;
    const Bookings bookings = m_bookings ? m_bookings() : nullptr;
    m_reading.setFuture(QtConcurrent::run([folder, self, now, previous, own, bookings]() -> Reading {
        Reading reading;
        reading.folder = folder;
        try {
            auto view = std::make_shared<SharedGatesView>(ReadSharedGates(folder, self, now, previous.get()));
            if (own) {
                view->WithThisGate = view->DoubleSignIns(*own);
                for (const DoubleSignIn &twice : view->WithThisGate)
                    view->WithThisGateKeys << DoubleSignInKey(twice);
            }
            // Matching every booking against the others' records here leaves the window's count
            // a look-up per booking.
            if (bookings)
                view->Claims = std::make_shared<const PeerClaims>(ClaimPeerRecords(*view, *bookings));
            reading.view = std::move(view);
        } catch (const TollwardError &e) {
            reading.error = e.message();
        } catch (const std::exception &e) {
            reading.error = QString::fromLocal8Bit(e.what());
        }
        return reading;
    }));
}

void SharedGatesWatch::readDone()
{
    m_running = false;
    const Reading reading = m_reading.result();
    // A reading of a folder no longer chosen is dropped.
    if (reading.folder == m_folder && !m_folder.isEmpty()) {
        // A folder that cannot be read keeps the last good picture: the others' sign-ins
        // do not vanish from the page because a share dropped for a moment.
        if (reading.view) {
            // The picture replaced holds every other gate's records: freeing them is left to a
            // worker, so the window does not spend a keystroke's time on it.
            std::shared_ptr<const SharedGatesView> old = std::exchange(m_view, reading.view);
            (void)QtConcurrent::run([old = std::move(old)]() mutable { old.reset(); });
        }
        m_readError = reading.error;
        emit viewChanged();
    }
    if (m_again && !m_folder.isEmpty())
        startRead();
}

void SharedGatesWatch::WriteHeartbeatNow()
{
    if (m_folder.isEmpty())
        return;
    m_heartbeatError = m_writeHeartbeat ? m_writeHeartbeat() : QString();
    emit viewChanged();
}
