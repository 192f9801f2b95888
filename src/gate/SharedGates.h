#pragma once
// Gates that see each other: the gate computers of one event keep a shared folder in sync
// (a file-sync engine or a network share that renames files into place). Each gate
// publishes a copy of its own gate records file there, with a heartbeat beside it, and
// reads the other gates' copies read-only. Every gate owns only its own two files, and its
// Gate ID prefix keeps its records apart from the others', so nothing has to be reconciled.
// The program never talks to the network for this: it writes files and reads files.
#include "gate/SignInMatch.h"
#include "table/DateTime.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TClientDataSet;

// Who a gate is: its Gate ID prefix, its computer's name, and when its records were last
// cleared by Go Live (empty: never).
struct GateIdentity {
    QString Prefix;
    QString Computer;
    QString GoLive; // "yyyy-mm-dd hh:nn:ss", as TdmGate::GoLiveStamp() gives it

    bool operator==(const GateIdentity &) const = default;
};

// This computer's name, as it appears in the names of its files.
QString ThisComputerName();

// "<prefix>.<computer>.Tollward.dat" and "<prefix>.<computer>.Tollward.gate"; the computer
// part with everything but letters, digits, '-' and '_' replaced by '_'.
QString PublishedRecordsFileName(const GateIdentity &gate);
QString HeartbeatFileName(const GateIdentity &gate);

// Two gates' records are mixed only when they belong to one run of the event: both went
// live within SameEventDays of each other, or neither ever went live (a rehearsal together).
// A gate still holding rehearsal sign-ins (not live, or live at an earlier event) is shown
// but not counted.
inline constexpr int SameEventDays = 4;
bool SameEvent(const QString &goLiveA, const QString &goLiveB);

// Writes the gate's records (the bytes of its gate records file) into the folder under
// PublishedRecordsFileName, then its heartbeat, each whole and renamed into place, the
// temporary files kept where no reader or sync engine takes them for a gate's file.
// Errors (TollwardWriteError) with the system's reason; the gate records file itself is
// never touched, so the copy can always be written again from it.
// The temporary files are dot-names in the folder itself (SharedGatesTempPrefix + the
// file's name): a rename never crosses filesystems, every reader skips names beginning
// with ".", and a folder without a ".stignore" gets one that tells the sync engine to
// leave them alone (an existing ".stignore" is the engine's user's, and is never changed).
inline constexpr char SharedGatesTempPrefix[] = ".tollward-tmp.";
void PublishGateRecords(const QString &folder, const GateIdentity &gate, const QByteArray &recordsFileBytes,
                        TDateTime now);
// Rewrites only the heartbeat (every minute), keeping what it says of the records (read
// from the gate's published heartbeat, or from its published copy when that is gone).
void WriteHeartbeat(const QString &folder, const GateIdentity &gate, TDateTime now);

// A gate record of another gate, as the overlay shows it: its values in the gate record
// fields' order (Gate ID, Date, Booking ID, Mundane Name, ...).
struct PeerRecord {
    QStringList Values;
    QString GateId() const { return Values.value(0); }
    QString Date() const { return Values.value(1); }
    QString BookingId() const { return Values.value(2); }
    QString Name() const { return Values.value(3); }
    QString GatePerson() const { return Values.value(15); }
};

// One gate as the shared folder shows it (this gate included).
struct SharedGate {
    GateIdentity Identity;
    QString RecordsFile;      // path
    bool IsThisGate = false;  // this computer's own files
    bool SameEvent = true;    // else shown, not counted
    TDateTime LastHeard = 0;  // the heartbeat's time; 0: no heartbeat read
    TDateTime LastChange = 0; // when its records were last published
    int RecordCount = 0;
    std::vector<PeerRecord> Records; // the last good copy
    // The Booking ID and name rule over Records (never null once a copy was read).
    std::shared_ptr<const GateSignInIndex> Index;

    // What the reader keeps between readings, so an unchanged file is not read again and a
    // copy that disagrees with its heartbeat is known when it is seen again.
    struct ReadState {
        QByteArray Sha256; // hex, of the copy in use
        qint64 Size = -1;  // of the records file the copy was read from
        qint64 ModifiedNs = 0;
        quint64 Inode = 0;
        QByteArray PendingSha256; // a whole copy its heartbeat does not name yet
        int PendingReadings = 0;  // how many readings in a row saw that copy
    } Read;
};

// A file of the folder that is not in use: damaged, half-arrived, a sync conflict copy.
struct SharedFolderNote {
    enum class Kind { Damaged, NotArrived, Conflict, PrefixTwice };
    QString File; // the file's name within the folder
    QString Text; // plain words, for the Setup page and `tollward-data gates`
    Kind What = Kind::Damaged;
};

// A booking signed in at more than one gate (this one included), each record named.
struct DoubleSignIn {
    QString BookingId;
    QString Name;
    std::vector<std::pair<QString, QString>> GateAndId; // ("A", "A012"), ("B", "B007")
};

// The bookings as a reading is given them, taken on the window's thread: per booking its
// TClientDataSet::RecordStamp (a new one whenever its values change), name and Booking ID.
struct BookingsForClaims {
    std::vector<quint64> Stamps;
    QStringList Names;
    QStringList BookingIds;
};

// Every booking of the table (those the filter hides too) in the order they lie in memory;
// empty when the table is closed or has no name or Booking ID. Window's thread only.
BookingsForClaims TakeBookingsForClaims(TClientDataSet &bookings);
// Whether the table still holds exactly the bookings taken, none changed: a walk over the
// stamps alone.
bool SameBookings(TClientDataSet &bookings, const BookingsForClaims &taken);

// The other gates' records each booking of a BookingsForClaims claims, matched as CountSignIns
// matches them, worked out with the reading so the window only looks them up. A booking
// whose stamp is not here (changed or added since) is matched when it is counted.
struct PeerClaims {
    struct Claim {
        int Gate; // into the view's Gates
        int Row;  // into that gate's Records
    };
    QHash<quint64, int> PositionOf; // stamp -> the booking's place in BookingsForClaims
    std::vector<quint32> Begin;     // per place, where its claims begin in Claims; one more at the end
    std::vector<Claim> Claims;      // per booking in the view's order of gates: the first is its peer
    // Per gate of the view, per record: how many of the bookings claim it (empty for a gate
    // that is not counted: this gate, another run of the event).
    std::vector<std::vector<int>> ClaimedBy;

    int Bookings() const { return Begin.empty() ? 0 : int(Begin.size()) - 1; }
    // The booking's place, -1 when the reading was not given a booking of that stamp.
    int PlaceOf(quint64 stamp) const { return stamp == 0 ? -1 : PositionOf.value(stamp, -1); }
};

// What the folder held at one reading, and what it means for this gate.
struct SharedGatesView {
    GateIdentity Self;             // this gate, as the reading was given it
    std::vector<SharedGate> Gates; // sorted by prefix, then computer
    std::vector<SharedFolderNote> Notes;
    // Prefixes used by more than one computer: a clear warning on every gate.
    QStringList PrefixesInUseTwice;

    // The other gates' record of a booking, matched by Booking ID and name as a gate links
    // its own records to its bookings; nullptr when none. Only gates of the same event.
    const PeerRecord *FindPeerSignIn(const QString &name, const QString &bookingId) const;
    // The same for the bookings table's record in view: looked up in Claims when the reading
    // was given that booking as it is now, else matched by its name and Booking ID.
    const PeerRecord *FindPeerSignIn(TClientDataSet &bookings) const;
    // The gates with a record of the same booking, this gate's own records given in
    // ownRecords (values in field order).
    std::vector<DoubleSignIn> DoubleSignIns(const std::vector<QStringList> &ownRecords) const;
    // DoubleSignIns of the records this gate held when the reading began, worked out with the
    // reading (off the window's thread), so the page only shows them.
    std::vector<DoubleSignIn> WithThisGate;
    QStringList WithThisGateKeys; // DoubleSignInKey of each of WithThisGate, worked out with them
    // The claims of the bookings the window had when the reading began; null when it gave none.
    std::shared_ptr<const PeerClaims> Claims;

    // Whether a gate's records count here: another gate's, of the same run of the event.
    static bool Counts(const SharedGate &gate) { return !gate.IsThisGate && gate.SameEvent && gate.Index; }
};

// The claims of every booking on the view's counted gates (off the window's thread).
PeerClaims ClaimPeerRecords(const SharedGatesView &view, const BookingsForClaims &bookings);

// Reads the folder's gate files. A file that cannot be read whole is skipped with a note and
// the last good copy of that gate (from previous) stays in use; names beginning with "." (the
// engine's temporary and marker files) are ignored; conflict copies are reported. Safe to call
// from a worker thread: it touches no shared table, prompter or widget. Errors only when the
// folder itself cannot be read.
// A records copy that reads whole but is not the one its heartbeat names (the two files
// travel apart) is taken when no earlier copy of that gate is in use, or when the same copy
// was seen at the reading before too (its heartbeat is then late or lost); until then the
// previous copy stays, with a note. A file that vanishes between listing and opening (the
// engine renames a new one in) is tried again before it counts as gone.
SharedGatesView ReadSharedGates(const QString &folder, const GateIdentity &self, TDateTime now,
                                const SharedGatesView *previous = nullptr);

// A gate whose heartbeat is older than this is shown as not heard from.
inline constexpr int QuietGateMinutes = 10;
// "gates A, B (B 2 min ago)", with "C not heard from since 09:12" for a quiet gate; empty when
// no other gate was ever seen.
QString SharedGatesCountText(const SharedGatesView &view, TDateTime now);
// What tells a double sign-in apart from a new one: its booking, name and records.
QString DoubleSignInKey(const DoubleSignIn &twice);
// "Booking 4646 signed in at A (A012) and at B (B007) — ask the steward".
QString DoubleSignInText(const DoubleSignIn &twice);
// "Signed in at gate B as B014 at 09:32 by Jo" (the date added when it was not today).
QString PeerSignedInText(const PeerRecord &record, TDateTime now);
