#pragma once
// Keeps the window's picture of the other gates' files current without ever making it wait:
// a file watcher on the shared gates folder and a poll as a fallback ask for a reading, the
// reading runs on a worker thread (one at a time; a request during one runs once it ends),
// and the latest result is handed over on the window's thread. Every minute it rewrites
// this gate's heartbeat.
#include "gate/SharedGates.h"

#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class Clock;

class SharedGatesWatch : public QObject {
    Q_OBJECT

public:
    // self: who this gate is now (its prefix and Go Live stamp can change while it runs);
    // heartbeat: writes this gate's heartbeat, answering why it failed (empty: it did not);
    // ownRecords: this gate's records as values (may be null), which each reading compares
    // with the others' for double sign-ins; bookings: the bookings (may be null), whose claims
    // on the others' records each reading works out (SharedGatesView::Claims).
    using OwnRecords = std::shared_ptr<const std::vector<QStringList>>;
    using Bookings = std::shared_ptr<const BookingsForClaims>;
    SharedGatesWatch(const Clock &clock, std::function<GateIdentity()> self, std::function<QString()> heartbeat,
                     std::function<OwnRecords()> ownRecords, std::function<Bookings()> bookings = {},
                     QObject *parent = nullptr);
    ~SharedGatesWatch() override; // waits for a reading still running: it holds no window state

    // Empty: off, the view dropped. A new folder starts afresh with a reading at once.
    void SetFolder(const QString &folder);
    QString Folder() const { return m_folder; }

    // The last reading's result; empty before the first one ends. Never null.
    std::shared_ptr<const SharedGatesView> View() const { return m_view; }
    // Why the last reading failed (the folder could not be read); empty when it did not.
    QString ReadError() const { return m_readError; }
    // Why the last heartbeat could not be written; empty when it was.
    QString HeartbeatError() const { return m_heartbeatError; }

    // Asks for a reading; several asks while one runs make one more.
    void RequestRead();
    // Whether a reading runs or waits to run.
    bool Busy() const { return m_running || m_again; }
    void WriteHeartbeatNow();

    static constexpr int PollMilliseconds = 3000;
    static constexpr int HeartbeatMilliseconds = 60000;

signals:
    // A reading ended (View and ReadError hold its result).
    void viewChanged();

private:
    struct Reading {
        QString folder;
        std::shared_ptr<const SharedGatesView> view;
        QString error;
    };
    void startRead();
    void readDone();
    void watchFolder();

    const Clock &m_clock;
    std::function<GateIdentity()> m_self;
    std::function<QString()> m_writeHeartbeat;
    std::function<OwnRecords()> m_ownRecords;
    std::function<Bookings()> m_bookings;
    QString m_folder;
    std::shared_ptr<const SharedGatesView> m_view;
    QString m_readError;
    QString m_heartbeatError;
    QFileSystemWatcher m_watcher;
    QTimer m_poll;
    QTimer m_heartbeat;
    QFutureWatcher<Reading> m_reading;
    bool m_running = false;
    bool m_again = false;
};
