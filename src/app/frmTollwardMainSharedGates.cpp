// The shared gates folder on the window: its Setup box and notes, the other gates' sign-ins
// laid over the bookings grid (nothing of theirs is written here), the already-signed-in
// panel for another gate's record and the way to sign that person in here as well, the
// double sign-in and same-prefix line on the Sign-in page, and the heartbeat.
#include "app/frmTollwardMain.h"

#include "app/SharedGatesWatch.h"
#include "gate/dmTollward.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "table/TClientDataSet.h"
#include "widgets/ControlBuilders.h"
#include "widgets/Guarded.h"
#include "widgets/Palette.h"
#include "widgets/TDataSetModel.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

QString alsoAtMark(const QString &gateId)
{
    return QStringLiteral("also at ") + gateId;
}

// Double sign-ins named one by one on the Sign-in page; the rest are counted.
constexpr qsizetype MaxDoubleSignInLines = 3;

QString bookingValue(TClientDataSet &bookings, const char *field)
{
    const TField *f = bookings.FindField(QLatin1String(field));
    return f ? f->AsString() : QString();
}

// What a reading found, in short: the same again (the poll's usual answer) changes nothing
// on the page, so the grid is not filtered afresh and does not jump under the user.
QString viewFingerprint(const SharedGatesView &view)
{
    QString print;
    for (const SharedGate &gate : view.Gates)
        print += gate.Identity.Prefix + u'|' + gate.Identity.Computer + u'|' + gate.Identity.GoLive + u'|'
                 + QString::number(gate.RecordCount) + u'|' + QString::number(gate.LastChange, 'g', 17) + u'|'
                 + QString::fromLatin1(gate.Read.Sha256) + (gate.SameEvent ? u'+' : u'-') + u';';
    for (const SharedFolderNote &note : view.Notes)
        print += note.File + u'|' + note.Text + u';';
    return print + view.PrefixesInUseTwice.join(u',');
}

} // namespace

void TfmTollwardMain::buildSharedGatesSetup(QWidget *panel, QGridLayout *grid, int row)
{
    auto *box = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Shared gates folder:"), panel);
    box->addSpacing(12);
    box->addWidget(label);
    edSharedGatesFolder = makeEdit(panel, "edSharedGatesFolder",
                                   QStringLiteral("A folder that the event's gate computers keep in sync: each gate "
                                                  "publishes its records there and shows the others' sign-ins. "
                                                  "Empty: this gate works alone."));
    label->setBuddy(edSharedGatesFolder);
    box->addWidget(edSharedGatesFolder, 1);
    btnSharedGatesBrowse = makeButton(panel, "btnSharedGatesBrowse", QStringLiteral("Browse..."),
                                      QStringLiteral("Choose the shared gates folder"));
    btnSharedGatesBrowse->setAccessibleName(QStringLiteral("Browse for the shared gates folder"));
    box->addWidget(btnSharedGatesBrowse);
    grid->addLayout(box, row, 2, 1, 2);
    // Placed by the caller, on the Misc panel.
    lblSharedGatesNotes = makeLabel(panel, "lblSharedGatesNotes", QString(), false,
                                    QStringLiteral("Notes on the shared gates folder"));
    lblSharedGatesNotes->setWordWrap(true);
    lblSharedGatesNotes->setTextFormat(Qt::PlainText); // file names come from outside
    lblSharedGatesNotes->setVisible(false);
    connectGuarded(edSharedGatesFolder, &QLineEdit::editingFinished, this, &TfmTollwardMain::edSharedGatesFolderChange);
    connectGuarded(btnSharedGatesBrowse, &QPushButton::clicked, this, &TfmTollwardMain::btnSharedGatesBrowseClick);
}

QWidget *TfmTollwardMain::buildSharedGatesLine(QWidget *parent)
{
    pnlSharedGates = new QWidget(parent);
    pnlSharedGates->setObjectName(QStringLiteral("pnlSharedGates"));
    auto *line = new QHBoxLayout(pnlSharedGates);
    line->setContentsMargins(0, 0, 0, 0);
    lblSharedGatesWarning = makeLabel(pnlSharedGates, "lblSharedGatesWarning", QString(), false,
                                      QStringLiteral("What the other gates' files show that the steward must see"));
    lblSharedGatesWarning->setTextFormat(Qt::PlainText); // names come from other computers
    lblSharedGatesWarning->setWordWrap(true);
    lblSharedGatesWarning->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(Palette::ToDo.name()));
    btnSharedGatesSeen = makeButton(pnlSharedGates, "btnSharedGatesSeen", QStringLiteral("Seen"),
                                    QStringLiteral("The steward has seen the double sign-ins listed here: hide them "
                                                   "until another one turns up"));
    btnSharedGatesSeen->setAccessibleName(QStringLiteral("Seen: hide the double sign-ins"));
    line->addWidget(lblSharedGatesWarning, 1);
    line->addWidget(btnSharedGatesSeen, 0, Qt::AlignTop);
    pnlSharedGates->setVisible(false);
    connectGuarded(btnSharedGatesSeen, &QPushButton::clicked, this, &TfmTollwardMain::btnSharedGatesSeenClick);
    return pnlSharedGates;
}

GateIdentity TfmTollwardMain::SharedGateIdentity() const
{
    if (dmGate)
        return dmGate->SharedGatesIdentity();
    GateIdentity self;
    self.Prefix = UniquePrefix();
    self.Computer = ThisComputerName();
    return self;
}

QString TfmTollwardMain::SharedGatesFolder() const
{
    return edSharedGatesFolder ? edSharedGatesFolder->text().trimmed() : QString();
}

void TfmTollwardMain::StartSharedGates()
{
    if (!m_sharedGates) {
        m_sharedGates = new SharedGatesWatch(
            *m_services.clock, [this] { return SharedGateIdentity(); },
            [this]() -> QString {
                if (!dmGate || dmGate->WriteSharedGatesHeartbeat(DateTimeFromQDateTime(m_services.clock->now())))
                    return QString();
                return dmGate->LastPublishError();
            },
            [this] { return OwnRecordsForReading(); }, [this] { return BookingsForReading(); }, this);
        connectGuarded(m_sharedGates, &SharedGatesWatch::viewChanged, this, &TfmTollwardMain::SharedGatesViewChanged);
        // The other gates' sign-ins are the overlay of this grid; so is hiding them.
        if (dmGate) {
            auto inner = dmGate->cdsBookings.OnFilterRecord;
            dmGate->cdsBookings.OnFilterRecord = [this, inner](TClientDataSet &table, bool &accept) {
                if (inner)
                    inner(table, accept);
                if (accept && dmGate->FilterHidesSignedIn() && PeerSignInOfCurrentBooking())
                    accept = false;
            };
        }
    }
    ApplySharedGatesFolder();
}

void TfmTollwardMain::ApplySharedGatesFolder()
{
    const QString folder = SharedGatesFolder();
    if (!m_sharedGates)
        return; // before start-up: it starts with the folder the settings named
    if (folder == m_sharedGates->Folder())
        return;
    if (dmGate) {
        // A failure is kept by the gate module (LastPublishError) and shown in the notes; the
        // gate records file is untouched, and the copy is written again at the next change.
        dmGate->SetSharedGatesFolder(folder);
        if (!folder.isEmpty())
            dmGate->PublishSharedGates(DateTimeFromQDateTime(m_services.clock->now()));
    }
    m_sharedGates->SetFolder(folder);
}

void TfmTollwardMain::edSharedGatesFolderChange()
{
    const QString folder = SharedGatesFolder();
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        m_services.prompter->warning(QStringLiteral("The shared gates folder\r\n") + folder
                                     + QStringLiteral("\r\ndoes not exist (yet). This gate keeps trying to publish its "
                                                      "records there and to read the other gates' files."));
    ApplySharedGatesFolder();
}

void TfmTollwardMain::btnSharedGatesBrowseClick()
{
    const QString start = SharedGatesFolder().isEmpty() ? DataFolder() : SharedGatesFolder();
    const QString chosen = m_services.fileDialogs->getExistingDirectory(
        QStringLiteral("The folder the gate computers of this event keep in sync"), start);
    if (chosen.isEmpty())
        return;
    edSharedGatesFolder->setText(QDir::toNativeSeparators(chosen));
    edSharedGatesFolderChange();
}

const PeerRecord *TfmTollwardMain::PeerSignInOfCurrentBooking() const
{
    if (!m_sharedGates || !dmGate || !dmGate->cdsBookings.Active())
        return nullptr;
    TClientDataSet &bookings = dmGate->cdsBookings;
    // Signed in here already: this gate's own record is the one shown.
    if (!bookingValue(bookings, "Gate ID").isEmpty())
        return nullptr;
    // Hiding signed-in people asks this of every booking: the reading has matched most already.
    return m_sharedGates->View()->FindPeerSignIn(bookings);
}

std::vector<QStringList> TfmTollwardMain::OwnGateRecordValues() const
{
    std::vector<QStringList> records;
    if (!dmGate || !dmGate->cdsGate.Active())
        return records;
    TClientDataSet &gate = dmGate->cdsGate;
    gate.ForEachRecord([&] {
        QStringList values;
        for (const TField *field : gate.Fields())
            values << field->AsString();
        records.push_back(values);
    });
    return records;
}

// Copied again only when the records changed: a reading every few seconds must not cost the
// window a pass over every record.
std::shared_ptr<const std::vector<QStringList>> TfmTollwardMain::OwnRecordsForReading()
{
    if (!dmGate)
        return nullptr;
    if (!m_ownRecordsCopy || m_ownRecordsGeneration != dmGate->GateRecordsGeneration()) {
        m_ownRecordsCopy = std::make_shared<const std::vector<QStringList>>(OwnGateRecordValues());
        m_ownRecordsGeneration = dmGate->GateRecordsGeneration();
    }
    return m_ownRecordsCopy;
}

// Taken again only after a booking changed (an import, a sign-in): walking the stamps costs
// far less than copying every name.
std::shared_ptr<const BookingsForClaims> TfmTollwardMain::BookingsForReading()
{
    if (!dmGate || !dmGate->cdsBookings.Active()) {
        m_bookingsForClaims.reset();
        return nullptr;
    }
    if (!m_bookingsForClaims || !SameBookings(dmGate->cdsBookings, *m_bookingsForClaims))
        m_bookingsForClaims = std::make_shared<const BookingsForClaims>(TakeBookingsForClaims(dmGate->cdsBookings));
    return m_bookingsForClaims;
}

std::vector<DoubleSignIn> TfmTollwardMain::SharedDoubleSignIns() const
{
    if (!m_sharedGates || m_sharedGates->Folder().isEmpty())
        return {};
    return m_sharedGates->View()->DoubleSignIns(OwnGateRecordValues());
}

void TfmTollwardMain::SharedGatesViewChanged()
{
    if (!m_sharedGates)
        return;
    const std::shared_ptr<const SharedGatesView> view = m_sharedGates->View();
    const QString publishError = dmGate && !dmGate->LastPublishError().isEmpty() ? dmGate->LastPublishError()
                                                                                 : m_sharedGates->HeartbeatError();
    const QString fingerprint = viewFingerprint(*view) + u'|' + m_sharedGates->ReadError() + u'|' + publishError + u'|'
                                + QString::number(m_seenDoubleSignIns.size());
    const QDateTime now = m_services.clock->now();
    if (fingerprint == m_sharedFingerprint) {
        // Nothing new: only the count line's "2 min ago" moves on, once a minute.
        if (!m_sharedCountAt.isValid() || m_sharedCountAt.secsTo(now) >= 60) {
            m_sharedCountAt = now;
            RefreshSignInCount();
        }
        return;
    }
    m_sharedFingerprint = fingerprint;
    m_sharedCountAt = now;

    // The Setup page's notes: the folder's files not in use, the failures, the same prefix.
    QStringList notes;
    if (!m_sharedGates->ReadError().isEmpty())
        notes << m_sharedGates->ReadError();
    for (const SharedFolderNote &note : view->Notes)
        notes << note.Text;
    if (!publishError.isEmpty())
        notes << QStringLiteral("This gate's records could not be published: ") + publishError;
    QString samePrefix;
    if (!view->PrefixesInUseTwice.isEmpty())
        samePrefix = QStringLiteral("Two computers use the prefix %1: change it on one of them (Setup page, "
                                    "\"Unique Sign-in ID prefix\") before anyone else is signed in - ask the steward")
                         .arg(view->PrefixesInUseTwice.join(QStringLiteral(", ")));
    if (!samePrefix.isEmpty())
        notes << samePrefix;
    lblSharedGatesNotes->setText(notes.join(u'\n'));
    lblSharedGatesNotes->setVisible(!notes.isEmpty());

    // The Sign-in page's line: the same prefix always, double sign-ins until seen.
    QStringList lines;
    if (!samePrefix.isEmpty())
        lines << samePrefix;
    m_unseenDoubleSignIns.clear();
    int notShown = 0;
    const bool keyed = view->WithThisGateKeys.size() == qsizetype(view->WithThisGate.size());
    for (size_t i = 0; i < view->WithThisGate.size(); ++i) {
        const DoubleSignIn &twice = view->WithThisGate[i];
        const QString key = keyed ? view->WithThisGateKeys[qsizetype(i)] : DoubleSignInKey(twice);
        if (m_seenDoubleSignIns.contains(key))
            continue;
        m_unseenDoubleSignIns << key;
        // A line per booking while they fit; past that the page would be all warning.
        if (m_unseenDoubleSignIns.size() <= MaxDoubleSignInLines)
            lines << DoubleSignInText(twice);
        else
            ++notShown;
    }
    if (notShown > 0)
        lines << QStringLiteral("... and %1 more bookings signed in at two gates: the records editor lists them all "
                                "— ask the steward")
                     .arg(notShown);
    lblSharedGatesWarning->setText(lines.join(u'\n'));
    btnSharedGatesSeen->setVisible(!m_unseenDoubleSignIns.isEmpty());
    pnlSharedGates->setVisible(!lines.isEmpty());
    pnlSharedGates->setAccessibleDescription(lines.join(u'\n'));

    if (dmGate && dmGate->cdsBookings.Active()) {
        // Hidden rows follow the others' sign-ins, but never under the person on screen.
        if (cbHideSignIns->isChecked() && m_signIn.NoSelection)
            dmGate->SetTableFilter(Filter->text(), true, dmGate->cdsBookings);
        if (m_bookingsModel)
            m_bookingsModel->refreshColours();
    }
    RefreshSignInCount();
    // The person on screen was chosen before this reading: a record of theirs that has just
    // arrived from another gate is shown at once.
    if (!m_signIn.NoSelection && m_signIn.WalkUpLine == -1 && !m_signIn.AlreadySignedIn && m_alsoAtGateId.isEmpty()
        && PeerSignInOfCurrentBooking())
        ShowPeerSignIn();
}

// Called after the summary of a booking is built: another gate's record of it turns the
// work area into the read-only panel, unless staff already chose to sign them in here too.
void TfmTollwardMain::ShowPeerSignIn()
{
    m_peerOnScreen.reset();
    btnSignInHereToo->setVisible(false);
    if (m_signIn.NoSelection || m_signIn.WalkUpLine != -1 || m_signIn.AlreadySignedIn)
        return;
    const PeerRecord *peer = PeerSignInOfCurrentBooking();
    const int counter = CurrentRecordCounter(dmGate->cdsBookings);
    if (!peer || (!m_alsoAtGateId.isEmpty() && m_alsoAtCounter == counter))
        return;
    m_alsoAtGateId.clear();
    fitGateNotesToAlsoAt();
    m_peerOnScreen = *peer;
    m_signIn.AlreadySignedIn = true; // shown as signed in; nothing of it is written here
    acUpdateGateRecord->setEnabled(false);
    btnUpdateGateRecord->setVisible(false);
    ledEditCarReg->parentWidget()->setVisible(false);
    ledEditGateNotes->parentWidget()->setVisible(false);
    findChild<QLabel *>(QStringLiteral("lblAlreadySignedIn"))
        ->setText(PeerSignedInText(*peer, DateTimeFromQDateTime(m_services.clock->now()))
                  + QStringLiteral("\r\n\r\nThis is another gate's record: it can only be changed there. If this "
                                   "person must be signed in here as well, use the button below."));
    btnSignInHereToo->setVisible(true);
    RenderSignIn();
}

void TfmTollwardMain::btnSignInHereTooClick()
{
    if (!m_peerOnScreen || m_signIn.NoSelection)
        return;
    const PeerRecord peer = *m_peerOnScreen;
    const QString question = peer.Name() + QStringLiteral(" is already signed in at another gate:\r\n")
                             + PeerSignedInText(peer, DateTimeFromQDateTime(m_services.clock->now()))
                             + QStringLiteral("\r\n\r\nSign them in here as well? The new record's gate notes will "
                                              "say \"also at ")
                             + peer.GateId() + QStringLiteral("\".");
    if (!m_services.prompter->question(question))
        return;
    m_alsoAtGateId = peer.GateId();
    m_alsoAtCounter = CurrentRecordCounter(dmGate->cdsBookings);
    fitGateNotesToAlsoAt();
    m_peerOnScreen.reset();
    btnSignInHereToo->setVisible(false);
    m_signIn.AlreadySignedIn = false;
    lblSaveNeeds->setToolTip(QString());
    RenderSignIn();
}

void TfmTollwardMain::fitGateNotesToAlsoAt()
{
    if (!ledGateNotes)
        return;
    const int width = TdmGate::GateFieldWidth(QStringLiteral("GateNotes"));
    const int room = m_alsoAtGateId.isEmpty() ? width : width - int(alsoAtMark(m_alsoAtGateId).size()) - 2;
    // A note already longer keeps its box as it was: shortening the box would cut what was typed.
    if (ledGateNotes->text().size() <= room)
        ledGateNotes->setMaxLength(room);
}

// The gate notes of a record that repeats another gate's sign-in start by naming it.
void TfmTollwardMain::NoteAlsoAt()
{
    if (m_alsoAtGateId.isEmpty() || m_signIn.WalkUpLine != -1 || !dmGate
        || CurrentRecordCounter(dmGate->cdsBookings) != m_alsoAtCounter)
        return;
    const QString mark = alsoAtMark(m_alsoAtGateId);
    if (m_signIn.GateNotes.startsWith(mark))
        return;
    const QString notes = m_signIn.GateNotes.trimmed();
    m_signIn.GateNotes = notes.isEmpty() ? mark : mark + QStringLiteral("; ") + notes;
}

void TfmTollwardMain::ForgetPeerSignIn()
{
    m_peerOnScreen.reset();
    m_alsoAtGateId.clear();
    m_alsoAtCounter = -1;
    fitGateNotesToAlsoAt();
    if (btnSignInHereToo)
        btnSignInHereToo->setVisible(false);
}

void TfmTollwardMain::btnSharedGatesSeenClick()
{
    for (const QString &key : std::as_const(m_unseenDoubleSignIns))
        m_seenDoubleSignIns.insert(key);
    SharedGatesViewChanged();
}
