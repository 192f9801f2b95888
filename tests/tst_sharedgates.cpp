// The shared gates folder without a sync engine: a plain folder that the gates write into
// and read from, as the engine would leave it.
#include "FakePrompter.h"
#include "FakeShell.h"
#include "SignInFixtures.h"
#include "TestFiles.h"
#include "gate/GoLive.h"
#include "gate/SharedGates.h"
#include "gate/dmTollward.h"
#include "platform/TollwardError.h"
#include "signin/SignInCount.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace signinfixtures;

namespace {

TDateTime at(int day, int hour, int minute)
{
    return DateTimeFromQDateTime(QDateTime(QDate(2025, 6, day), QTime(hour, minute)));
}

// Records as "Gate ID|Date|Booking ID|Mundane Name[|GatePerson]", as a gate's file holds them.
QByteArray recordsBytes(const QStringList &records)
{
    FakePrompter prompter;
    FakeShell shell;
    TdmGate gate(prompter, shell);
    gate.LoadGateRecords(QString());
    static const char *const fields[] = {"Gate ID", "Date", "Booking ID", "Mundane Name", "GatePerson"};
    for (const QString &record : records) {
        const QStringList values = record.split(u'|');
        gate.cdsGate.Append();
        for (int k = 0; k < values.size(); ++k)
            gate.cdsGate.FieldByName(QLatin1StringView(fields[k])).SetAsString(values[k]);
        gate.cdsGate.Post();
    }
    return TableFileBytes(gate.cdsGate);
}

void writeAll(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList gateIds(const SharedGate &gate)
{
    QStringList ids;
    for (const PeerRecord &record : gate.Records)
        ids << record.GateId();
    return ids;
}

const SharedGate *gateOf(const SharedGatesView &view, const QString &prefix, const QString &computer = {})
{
    for (const SharedGate &gate : view.Gates)
        if (gate.Identity.Prefix == prefix && (computer.isEmpty() || gate.Identity.Computer == computer))
            return &gate;
    return nullptr;
}

QStringList noteFiles(const SharedGatesView &view, SharedFolderNote::Kind kind)
{
    QStringList files;
    for (const SharedFolderNote &note : view.Notes)
        if (note.What == kind)
            files << note.File;
    return files;
}

QString heartbeatValue(const QString &file, const QString &key)
{
    for (const QString &line : ReadFileLines(file))
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    return QStringLiteral("<none>");
}

} // namespace

class TestSharedGates : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString folder;
    const GateIdentity self{QStringLiteral("A"), QStringLiteral("north"), QString()};
    const GateIdentity gateB{QStringLiteral("B"), QStringLiteral("south"), QString()};

    SharedGatesView read(const SharedGatesView *previous = nullptr, TDateTime now = at(14, 9, 30))
    {
        return ReadSharedGates(folder, self, now, previous);
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        folder = dir.filePath(QStringLiteral("shared-%1").arg(QTest::currentTestFunction()));
        if (QTest::currentDataTag())
            folder += u'-' + QString::number(qHash(QString::fromUtf8(QTest::currentDataTag())));
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
    }

    void fileNamesCarryThePrefixAndAPlainComputerName()
    {
        QCOMPARE(PublishedRecordsFileName({"B", "gate-2_laptop", ""}), QStringLiteral("B.gate-2_laptop.Tollward.dat"));
        QCOMPARE(HeartbeatFileName({"C", "Jo's laptop.local/../x", ""}),
                 QStringLiteral("C.Jo_s_laptop_local____x.Tollward.gate"));
    }

    void aSaveAtTheGatePublishesItsRecordsWholeBesideItsHeartbeat()
    {
        FakePrompter prompter;
        FakeShell shell;
        TdmGate gate(prompter, shell);
        gate.SetSharedGatesFolder(folder);
        gate.LoadGateRecords(dir.filePath(QStringLiteral("publish.dat")));
        gate.AppendGateRecord(QStringLiteral("\"14/06/2025 09:15\",\"B12\",\"Ann Smith\""));
        gate.AppendGateRecord(QStringLiteral("\"14/06/2025 09:20\",\"B13\",\"Cy Ng\""));
        QCOMPARE(gate.LastPublishError(), QString());

        const GateIdentity identity = gate.SharedGatesIdentity();
        const QString copy = QDir(folder).filePath(PublishedRecordsFileName(identity));
        const QString beat = QDir(folder).filePath(HeartbeatFileName(identity));
        // The very bytes of its own file, which the table loader reads as any gate records file.
        QCOMPARE(ReadFileBytes(copy), ReadFileBytes(gate.GateFileName()));
        FakePrompter quiet;
        TdmGate reader(quiet, shell);
        reader.LoadGateRecords(copy);
        QVERIFY(reader.GateRecordsUsable());
        QCOMPARE(reader.cdsGate.RecordCount(), 2);
        QCOMPARE(heartbeatValue(beat, "Records"), QStringLiteral("2"));
        QCOMPARE(
            heartbeatValue(beat, "SHA-256"),
            QString::fromLatin1(QCryptographicHash::hash(ReadFileBytes(copy), QCryptographicHash::Sha256).toHex()));
        QCOMPARE(heartbeatValue(beat, "Prefix"), QStringLiteral("A"));
        // No temporary file is left, and the engine is told to leave ours alone.
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, (QStringList{".stignore", PublishedRecordsFileName(identity), HeartbeatFileName(identity)}));
        QVERIFY(ReadFileBytes(QDir(folder).filePath(".stignore")).contains(QByteArray(SharedGatesTempPrefix) + '*'));
        QCOMPARE(QFileInfo(copy).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    }

    void publishingOnDemandTakesTheFileNotEditsNotYetSaved()
    {
        FakePrompter prompter;
        FakeShell shell;
        TdmGate gate(prompter, shell);
        const QString file = dir.filePath(QStringLiteral("ondemand.dat"));
        gate.LoadGateRecords(file);
        gate.SetSharedGatesFolder(folder);
        // Before the first sign-in: an empty copy, so the other gates know this one is there.
        QVERIFY(gate.PublishSharedGates(at(14, 8, 0)));
        const QString beat = QDir(folder).filePath(HeartbeatFileName(gate.SharedGatesIdentity()));
        QCOMPARE(heartbeatValue(beat, "Records"), QStringLiteral("0"));

        gate.AppendGateRecord(QStringLiteral("\"14/06/2025 09:15\",\"B12\",\"Ann Smith\""));
        const QByteArray saved = ReadFileBytes(file);
        // The records editor's change, not saved yet.
        gate.cdsGate.First();
        gate.cdsGate.Edit();
        gate.cdsGate.FieldByName(QStringLiteral("Mundane Name")).SetAsString(QStringLiteral("Not Saved"));
        gate.cdsGate.Post();
        QVERIFY(gate.PublishSharedGates(at(14, 9, 20)));
        QCOMPARE(ReadFileBytes(QDir(folder).filePath(PublishedRecordsFileName(gate.SharedGatesIdentity()))), saved);
        QCOMPARE(heartbeatValue(beat, "Records"), QStringLiteral("1"));
        QCOMPARE(heartbeatValue(beat, "Heard"), QStringLiteral("2025-06-14 09:20:00"));
    }

    void anIgnoreFileSomeoneElseWroteIsLeftAlone()
    {
        writeAll(QDir(folder).filePath(".stignore"), "#include shared-ignores\n");
        PublishGateRecords(folder, gateB, recordsBytes({"B001|14/06/2025 09:00|B12|Ann Smith"}), at(14, 9, 0));
        QCOMPARE(ReadFileBytes(QDir(folder).filePath(".stignore")), QByteArray("#include shared-ignores\n"));
    }

    void aFailedPublishNeverFailsTheSaveAndTheNextSaveTriesAgain()
    {
        FakePrompter prompter;
        FakeShell shell;
        TdmGate gate(prompter, shell);
        const QString missing = folder + QStringLiteral("/not-yet");
        gate.SetSharedGatesFolder(missing);
        gate.LoadGateRecords(dir.filePath(QStringLiteral("failing.dat")));
        QCOMPARE(gate.AppendGateRecord(QStringLiteral("\"14/06/2025 09:15\",\"B12\",\"Ann Smith\"")),
                 QStringLiteral("A001"));
        QVERIFY2(gate.LastPublishError().contains(missing), qPrintable(gate.LastPublishError()));
        QVERIFY2(gate.LastPublishError().contains(QStringLiteral("No such file or directory")),
                 qPrintable(gate.LastPublishError()));
        QCOMPARE(storedGateRecords(gate.GateFileName(), {"Gate ID"}).size(), 1);

        QVERIFY(QDir().mkpath(missing));
        gate.AppendGateRecord(QStringLiteral("\"14/06/2025 09:20\",\"B13\",\"Cy Ng\""));
        QCOMPARE(gate.LastPublishError(), QString());
        const SharedGatesView view = ReadSharedGates(missing, gate.SharedGatesIdentity(), at(14, 9, 30));
        QCOMPARE(view.Gates.size(), size_t(1));
        QCOMPARE(gateIds(view.Gates[0]), (QStringList{"A001", "A002"}));
        QVERIFY(view.Gates[0].IsThisGate);
    }

    void theOtherGatesRecordsAreReadAndFoundAsThisGateFindsItsOwn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("bookingId");
        QTest::newRow("plain values") << "Ann Smith"
                                      << "B12";
        QTest::newRow("a name with quotes loses them") << "Bob \"Bear\" Jones"
                                                       << "B5";
        QTest::newRow("a booking ID with a comma") << "Ann Smith"
                                                   << "B5,x";
        QTest::newRow("another name on the same booking is not signed in") << "Cy Ng"
                                                                           << "B12";
        QTest::newRow("a name of spaces is never signed in") << "  "
                                                             << "B12";
        QTest::newRow("the Gate ID does not count as the booking") << "Ann Smith"
                                                                   << "B001";
    }

    void theOtherGatesRecordsAreReadAndFoundAsThisGateFindsItsOwn()
    {
        QFETCH(QString, name);
        QFETCH(QString, bookingId);
        const QStringList records{"B001|14/06/2025 09:00|B12|Ann Smith|Jo", "B002|14/06/2025 09:10|B5|Bob Bear Jones",
                                  "B003|14/06/2025 09:20|B5,x|Ann Smith"};
        const QByteArray bytes = recordsBytes(records);
        PublishGateRecords(folder, gateB, bytes, at(14, 9, 25));
        // This gate's own rule over the same records.
        const QString ownFile = dir.filePath(QStringLiteral("rule-%1.dat").arg(qHash(name + bookingId)));
        writeAll(ownFile, bytes);
        FakePrompter prompter;
        FakeShell shell;
        TdmGate own(prompter, shell);
        own.LoadGateRecords(ownFile);
        const QString expected = own.FindSignInForBooking(name, bookingId);

        const SharedGatesView view = read();
        const SharedGate *b = gateOf(view, "B");
        QVERIFY(b);
        QCOMPARE(gateIds(*b), (QStringList{"B001", "B002", "B003"}));
        QVERIFY(!b->IsThisGate);
        QCOMPARE(b->LastHeard, at(14, 9, 25));
        const PeerRecord *peer = view.FindPeerSignIn(name, bookingId);
        QCOMPARE(peer ? peer->GateId() : QString(), expected);
    }

    void theIndexAgreesWithTheScanOverAGateOfAnEventsSize()
    {
        // Names and Booking IDs that repeat, values with quotes and commas (names with commas,
        // values ending in one, IDs that are only one), an ID that is also another record's
        // name: every question asked of both must get the same record.
        FakePrompter prompter;
        FakeShell shell;
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(dir.filePath(QStringLiteral("large.dat")));
        std::vector<QStringList> records;
        QStringList names, ids;
        for (int i = 0; i < 3000; ++i) {
            const QString name = i % 97 == 0   ? QStringLiteral("Bo \"Q\" %1").arg(i % 13)
                                 : i % 31 == 0 ? QStringLiteral("Smith, Jo %1").arg(i % 11)
                                 : i % 43 == 0 ? QStringLiteral("Lee %1,").arg(i % 5)
                                               : QStringLiteral("Name %1").arg(i % 1400);
            const QString id = i % 89 == 0   ? QStringLiteral("B%1,x").arg(i % 7)
                               : i % 83 == 0 ? QStringLiteral(",")
                               : i % 79 == 0 ? QStringLiteral("B\"%1").arg(i % 3)
                                             : QStringLiteral("B%1").arg(i % 1900);
            QStringList values{QStringLiteral("A%1").arg(i + 1, 3, 10, QLatin1Char('0')), "14/06/2025 09:00", id, name,
                               i % 50 == 0 ? QStringLiteral("B%1").arg(i % 1900 + 1) : QString()};
            gate.cdsGate.Append();
            for (int k = 0; k < values.size(); ++k)
                gate.cdsGate.Fields()[size_t(k)]->SetAsString(values[k]);
            gate.cdsGate.Post();
            names << QString(name).remove(u'"') << name;
            ids << id;
        }
        for (int row = 0; row < gate.cdsGate.RecordCount(); ++row) {
            QStringList values;
            for (int k = 0; k < gate.cdsGate.FieldCount(); ++k)
                values << gate.cdsGate.CellText(row, k, false);
            records.push_back(values);
        }
        const GateSignInIndex index(records);
        int found = 0;
        for (int q = 0; q < 4000; ++q) {
            // Mostly a record's own name and Booking ID; some of another record; some a name as the ID.
            const int record = (q * 37) % int(ids.size());
            const QString name = names[2 * record + q % 2];
            const QString id = q % 5 == 0   ? names[(q * 11) % names.size()]
                               : q % 7 == 0 ? ids[(q * 53) % ids.size()]
                                            : ids[record];
            const QString expected = gate.FindSignInForBooking(name, id);
            QCOMPARE(index.FindFirstValue(name, id), expected);
            found += !expected.isNull();
        }
        // A name ending in a comma, with "," as the ID: the rendering holds ,"," where the name
        // ends and the next value begins, so the scan finds the record.
        for (int record = 0; record < int(ids.size()); record += 43) {
            const QString name = names[2 * record];
            QCOMPARE(index.FindFirstValue(name, QStringLiteral(",")),
                     gate.FindSignInForBooking(name, QStringLiteral(",")));
        }
        QVERIFY2(found > 500, qPrintable(QString::number(found)));
    }

    void aDamagedCopyIsSkippedWithANoteAndThePreviousCopyStays()
    {
        PublishGateRecords(folder, gateB, recordsBytes({"B001|14/06/2025 09:00|B12|Ann Smith"}), at(14, 9, 0));
        const SharedGatesView first = read();
        const QString copy = QDir(folder).filePath(PublishedRecordsFileName(gateB));
        const QByteArray good = ReadFileBytes(copy);
        writeAll(copy, good.left(good.size() / 2));
        const SharedGatesView second = read(&first);
        QCOMPARE(gateIds(*gateOf(second, "B")), QStringList{"B001"});
        QCOMPARE(noteFiles(second, SharedFolderNote::Kind::Damaged), QStringList{PublishedRecordsFileName(gateB)});
        QVERIFY2(second.Notes[0].Text.contains(QStringLiteral("the copy read before is still used")),
                 qPrintable(second.Notes[0].Text));

        // Without a copy read before: the gate is there, with nothing of it counted.
        const SharedGatesView fresh = read();
        QVERIFY(gateOf(fresh, "B"));
        QCOMPARE(gateOf(fresh, "B")->RecordCount, 0);
        QCOMPARE(fresh.FindPeerSignIn("Ann Smith", "B12"), nullptr);
        QCOMPARE(noteFiles(fresh, SharedFolderNote::Kind::Damaged), QStringList{PublishedRecordsFileName(gateB)});

        // A heartbeat that is not one.
        writeAll(QDir(folder).filePath(HeartbeatFileName(gateB)), QByteArray("\x01\x02garbage", 9));
        const SharedGatesView third = read(&first);
        QCOMPARE(gateOf(third, "B")->LastHeard, at(14, 9, 0));
        QVERIFY(noteFiles(third, SharedFolderNote::Kind::Damaged).contains(HeartbeatFileName(gateB)));
    }

    void aCopyItsHeartbeatDoesNotNameYetWaitsForTheHeartbeatOrAPoll_data()
    {
        QTest::addColumn<bool>("heartbeatArrives");
        QTest::newRow("the heartbeat arrives: the new copy is taken") << true;
        QTest::newRow("no heartbeat, the same copy at the next poll: taken then") << false;
    }

    void aCopyItsHeartbeatDoesNotNameYetWaitsForTheHeartbeatOrAPoll()
    {
        QFETCH(bool, heartbeatArrives);
        PublishGateRecords(folder, gateB, recordsBytes({"B001|14/06/2025 09:00|B12|Ann Smith"}), at(14, 9, 0));
        const SharedGatesView first = read();
        // Gate B's next publish, of which only the records copy has arrived here.
        QTemporaryDir elsewhere;
        PublishGateRecords(elsewhere.path(), gateB,
                           recordsBytes({"B001|14/06/2025 09:00|B12|Ann Smith", "B002|14/06/2025 09:05|B13|Cy Ng"}),
                           at(14, 9, 5));
        const QString copyName = PublishedRecordsFileName(gateB);
        QVERIFY(QFile::remove(QDir(folder).filePath(copyName)));
        QVERIFY(QFile::copy(QDir(elsewhere.path()).filePath(copyName), QDir(folder).filePath(copyName)));

        const SharedGatesView second = read(&first);
        QCOMPARE(gateIds(*gateOf(second, "B")), QStringList{"B001"});
        QCOMPARE(noteFiles(second, SharedFolderNote::Kind::NotArrived), QStringList{copyName});

        if (heartbeatArrives) {
            const QString beatName = HeartbeatFileName(gateB);
            QVERIFY(QFile::remove(QDir(folder).filePath(beatName)));
            QVERIFY(QFile::copy(QDir(elsewhere.path()).filePath(beatName), QDir(folder).filePath(beatName)));
        }
        const SharedGatesView third = read(&second);
        QCOMPARE(gateIds(*gateOf(third, "B")), (QStringList{"B001", "B002"}));
        QCOMPARE(third.Notes.size(), size_t(0));
        // And it is not read again when nothing changed.
        const SharedGatesView fourth = read(&third);
        QCOMPARE(gateIds(*gateOf(fourth, "B")), (QStringList{"B001", "B002"}));
        QCOMPARE(gateOf(fourth, "B")->Index, gateOf(third, "B")->Index);
    }

    void conflictCopiesAreReportedAndDotNamesIgnored()
    {
        PublishGateRecords(folder, gateB, recordsBytes({"B001|14/06/2025 09:00|B12|Ann Smith"}), at(14, 9, 0));
        const QByteArray other = recordsBytes({"B001|14/06/2025 09:02|B40|Eve Oak"});
        const QString conflict = QStringLiteral("B.south.Tollward.sync-conflict-20250614-090200-ABCDEF1.dat");
        writeAll(QDir(folder).filePath(conflict), other);
        // The engine's temporary and marker files, and a half-written file of ours.
        writeAll(QDir(folder).filePath(".syncthing.C.east.Tollward.dat.tmp"), other.left(10));
        writeAll(QDir(folder).filePath(".syncthing.B.south.Tollward.sync-conflict-20250614-090300-ABCDEF1.dat.tmp"),
                 other.left(10));
        writeAll(QDir(folder).filePath(".tollward-tmp.D.west.Tollward.dat"), other.left(10));
        QVERIFY(QDir(folder).mkdir(".stfolder"));
        writeAll(QDir(folder).filePath("notes.txt"), "the steward's own file");

        const SharedGatesView view = read();
        QCOMPARE(view.Gates.size(), size_t(1));
        QCOMPARE(gateIds(view.Gates[0]), QStringList{"B001"});
        QCOMPARE(view.Notes.size(), size_t(1));
        QCOMPARE(view.Notes[0].What, SharedFolderNote::Kind::Conflict);
        QCOMPARE(view.Notes[0].File, conflict);
        QVERIFY2(view.Notes[0].Text.contains(QStringLiteral("B.south.Tollward.dat")), qPrintable(view.Notes[0].Text));
        QCOMPARE(view.FindPeerSignIn("Eve Oak", "B40"), nullptr);
    }

    void onePrefixOnTwoComputersIsWarnedOf_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("computer");
        QTest::newRow("two other gates both on B") << "B"
                                                   << "east";
        QTest::newRow("another computer on this gate's own prefix") << "A"
                                                                    << "east";
    }

    void onePrefixOnTwoComputersIsWarnedOf()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, computer);
        PublishGateRecords(folder, gateB, recordsBytes({"B001|14/06/2025 09:00|B12|Ann Smith"}), at(14, 9, 0));
        PublishGateRecords(folder, {prefix, computer, QString()},
                           recordsBytes({prefix + "001|14/06/2025 09:01|B40|Eve Oak"}), at(14, 9, 1));
        const SharedGatesView view = read();
        QCOMPARE(view.PrefixesInUseTwice, QStringList{prefix});
        QCOMPARE(noteFiles(view, SharedFolderNote::Kind::PrefixTwice).size(), 1);
        QVERIFY2(view.Notes.back().Text.contains(computer), qPrintable(view.Notes.back().Text));
        QVERIFY(SharedGatesCountText(view, at(14, 9, 2)).contains(prefix + QStringLiteral(" on ") + computer));
    }

    void aBookingSignedInAtTwoGatesIsADoubleSignIn()
    {
        PublishGateRecords(
            folder, gateB,
            recordsBytes({"B007|14/06/2025 09:00|4646|Ann Smith", "B008|14/06/2025 09:01|Casual77|Walk Up",
                          "B009|14/06/2025 09:02|5000|Bea Group"}),
            at(14, 9, 3));
        PublishGateRecords(folder, {"C", "east", QString()}, recordsBytes({"C003|14/06/2025 09:04|4646|Ann Smith"}),
                           at(14, 9, 4));
        const std::vector<QStringList> own{{"A012", "14/06/2025 08:59", "4646", "Ann Smith"},
                                           {"A013", "14/06/2025 09:00", "Casual77", "Walk Up"},
                                           // One booking, two people: each signed in once.
                                           {"A014", "14/06/2025 09:00", "5000", "Cal Group"}};
        const std::vector<DoubleSignIn> doubles = read().DoubleSignIns(own);
        QCOMPARE(doubles.size(), size_t(1));
        QCOMPARE(doubles[0].BookingId, QStringLiteral("4646"));
        QCOMPARE(DoubleSignInText(doubles[0]),
                 QStringLiteral("Booking 4646 signed in at A (A012), at B (B007) and at C (C003) — ask the steward"));

        // Two gates that have not heard from each other: the same booking at both.
        QVERIFY(QFile::remove(QDir(folder).filePath(PublishedRecordsFileName({"C", "east", QString()}))));
        QCOMPARE(DoubleSignInText(read().DoubleSignIns(own).at(0)),
                 QStringLiteral("Booking 4646 signed in at A (A012) and at B (B007) — ask the steward"));
    }

    void theOtherGateIsShownAsSignedIn_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("gatePerson");
        QTest::addColumn<QString>("text");
        QTest::newRow("today") << "14/06/2025 09:32"
                               << "Jo"
                               << "Signed in at gate B as B014 at 09:32 by Jo";
        QTest::newRow("another day") << "13/06/2025 17:05"
                                     << "Jo"
                                     << "Signed in at gate B as B014 at 17:05 on 13/06/2025 by Jo";
        QTest::newRow("no gate person") << "14/06/2025 09:32"
                                        << " "
                                        << "Signed in at gate B as B014 at 09:32";
    }

    void theOtherGateIsShownAsSignedIn()
    {
        QFETCH(QString, date);
        QFETCH(QString, gatePerson);
        QFETCH(QString, text);
        PeerRecord record;
        record.Values = QStringList{"B014", date, "4646", "Ann Smith"};
        while (record.Values.size() < 17)
            record.Values << QString();
        record.Values[15] = gatePerson;
        QCOMPARE(PeerSignedInText(record, at(14, 10, 0)), text);
    }

    void theCountLineNamesTheGatesAndHowLongAgoEachWasHeardFrom_data()
    {
        QTest::addColumn<TDateTime>("heard");
        QTest::addColumn<QString>("gates");
        QTest::newRow("heard two minutes ago") << at(14, 9, 28) << "gates A, B (B 2 min ago)";
        QTest::newRow("heard within the minute") << at(14, 9, 30) << "gates A, B (B just now)";
        QTest::newRow("quiet for more than ten minutes")
            << at(14, 9, 12) << "gates A, B (B not heard from since 09:12)";
        QTest::newRow("quiet since yesterday")
            << at(13, 18, 0) << "gates A, B (B not heard from since 13/06/2025 18:00)";
    }

    void theCountLineNamesTheGatesAndHowLongAgoEachWasHeardFrom()
    {
        QFETCH(TDateTime, heard);
        QFETCH(QString, gates);
        PublishGateRecords(folder, gateB, recordsBytes({"B001|14/06/2025 09:00|B12|Ann Smith"}), heard);
        PublishGateRecords(folder, self, recordsBytes({}), at(14, 9, 29));
        const SharedGatesView view = read();
        QCOMPARE(SharedGatesCountText(view, at(14, 9, 30)), gates);
        QCOMPARE(SignInCountText(SignInCount{3, 10, 2, 1}, &view, at(14, 9, 30)),
                 QStringLiteral("Signed in: 3 of 10 bookings (2 today), 1 walk-ups — ") + gates);
        // Without another gate, or without a view, the line is as it always was.
        QCOMPARE(SignInCountText(SignInCount{3, 10, 2, 1}),
                 QStringLiteral("Signed in: 3 of 10 bookings (2 today), 1 walk-ups"));
        const SharedGatesView empty;
        QCOMPARE(SignInCountText(SignInCount{3, 10, 2, 1}, &empty, at(14, 9, 30)),
                 QStringLiteral("Signed in: 3 of 10 bookings (2 today), 1 walk-ups"));
    }

    void aHeartbeatAloneKeepsWhatItSaysOfTheRecords()
    {
        PublishGateRecords(folder, gateB,
                           recordsBytes({"B001|14/06/2025 09:00|B12|Ann Smith", "B002|14/06/2025 09:01|B13|Cy Ng"}),
                           at(14, 9, 1));
        const QString beat = QDir(folder).filePath(HeartbeatFileName(gateB));
        const QString sha = heartbeatValue(beat, "SHA-256");
        WriteHeartbeat(folder, gateB, at(14, 9, 20));
        QCOMPARE(heartbeatValue(beat, "Heard"), QStringLiteral("2025-06-14 09:20:00"));
        QCOMPARE(heartbeatValue(beat, "Changed"), QStringLiteral("2025-06-14 09:01:00"));
        QCOMPARE(heartbeatValue(beat, "Records"), QStringLiteral("2"));
        QCOMPARE(heartbeatValue(beat, "SHA-256"), sha);
        const SharedGatesView view = read();
        QCOMPARE(gateOf(view, "B")->LastHeard, at(14, 9, 20));
        QCOMPARE(gateOf(view, "B")->LastChange, at(14, 9, 1));
        QCOMPARE(gateOf(view, "B")->RecordCount, 2);
    }

    void sameEventMeansLiveWithinFourDaysOfEachOtherOrNeverLive_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("neither ever went live: a rehearsal together") << ""
                                                                      << "" << true;
        QTest::newRow("one live, one still holding rehearsal sign-ins") << "2025-06-13 18:00:00"
                                                                        << "" << false;
        QTest::newRow("live the evening before and the morning of") << "2025-06-13 18:00:00"
                                                                    << "2025-06-14 07:30:00" << true;
        QTest::newRow("four days apart") << "2025-06-10 08:00:00"
                                         << "2025-06-14 08:00:00" << true;
        QTest::newRow("last month's event") << "2025-05-10 08:00:00"
                                            << "2025-06-14 08:00:00" << false;
    }

    void sameEventMeansLiveWithinFourDaysOfEachOtherOrNeverLive()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(SameEvent(a, b), same);
        QCOMPARE(SameEvent(b, a), same);
    }

    void aGateOfAnotherRunOfTheEventIsShownButNotMixedIn()
    {
        const GateIdentity live{QStringLiteral("A"), QStringLiteral("north"), QStringLiteral("2025-06-13 18:00:00")};
        PublishGateRecords(folder, gateB, recordsBytes({"B001|12/06/2025 19:00|B12|Ann Smith"}), at(14, 9, 28));
        const SharedGatesView view = ReadSharedGates(folder, live, at(14, 9, 30));
        QVERIFY(!gateOf(view, "B")->SameEvent);
        QCOMPARE(view.FindPeerSignIn("Ann Smith", "B12"), nullptr);
        QCOMPARE(view.DoubleSignIns({{"A001", "14/06/2025 09:00", "B12", "Ann Smith"}}).size(), size_t(0));
        QCOMPARE(SharedGatesCountText(view, at(14, 9, 30)),
                 QStringLiteral("gate A (B not counted: another run of the event)"));
    }

    void theLiveCountCountsTheOtherGatesSignIns()
    {
        Gate gate;
        TdmGate &g = gate.module;
        QVERIFY(gate.select(QStringLiteral("B12")));
        const QString ann = g.AppendGateRecord(QStringLiteral("\"14/06/2025 09:00\",\"B12\",\"Ann Smith\""));
        g.cdsBookings.Edit();
        g.cdsBookings.FieldByName(QStringLiteral("Gate ID")).SetAsString(ann);
        g.cdsBookings.Post();
        // At B: Di today, Cy yesterday, Ann as well (a double), and a walk-up.
        PublishGateRecords(
            folder, gateB,
            recordsBytes({"B001|14/06/2025 08:00|B14|Di Ode", "B002|13/06/2025 18:00|B13|Cy Ng",
                          "B003|14/06/2025 08:30|B12|Ann Smith", "B004|14/06/2025 08:40|Casual9|Al Walk"}),
            at(14, 9, 0));
        const TDateTime now = DateTimeFromQDateTime(testNow());
        const SharedGatesView view = ReadSharedGates(folder, g.SharedGatesIdentity(), now);
        QCOMPARE(SignInCountText(CountSignIns(g.cdsBookings, g.cdsGate, now)),
                 QStringLiteral("Signed in: 1 of 3 bookings (1 today), 0 walk-ups"));
        QCOMPARE(SignInCountText(CountSignIns(g.cdsBookings, g.cdsGate, now, &view)),
                 QStringLiteral("Signed in: 3 of 3 bookings (2 today), 1 walk-ups"));
        // Nothing of B's is written into this gate's bookings or records.
        QVERIFY(gate.select(QStringLiteral("B14")));
        QCOMPARE(g.cdsBookings.FieldByName(QStringLiteral("Gate ID")).AsString(), QString());
        QCOMPARE(g.cdsGate.RecordCount(), 1);
    }

    // A reading matches the bookings it was given against the other gates' records; the count
    // made from it later must follow the bookings as they are by then.
    void theCountFromAReadingFollowsTheBookingsAsTheyAreNow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("counted");
        QTest::newRow("nothing changed since the reading began") << "none"
                                                                 << "Signed in: 2 of 3 bookings (1 today), 2 walk-ups";
        QTest::newRow("one of the other gate's people signed in here too since")
            << "save"
            << "Signed in: 2 of 3 bookings (1 today), 2 walk-ups";
        QTest::newRow("a booking released since (its record here deleted) shows the other gate's sign-in")
            << "release"
            << "Signed in: 2 of 3 bookings (1 today), 2 walk-ups";
        QTest::newRow("the bookings imported again since, one gone and one new")
            << "import"
            << "Signed in: 2 of 3 bookings (2 today), 2 walk-ups";
    }
    void theCountFromAReadingFollowsTheBookingsAsTheyAreNow()
    {
        QFETCH(QString, change);
        QFETCH(QString, counted);
        Gate gate;
        TdmGate &g = gate.module;
        const auto signInHere = [&g](const QString &bookingId, const QString &name) {
            const QString id = g.AppendGateRecord(
                QStringLiteral("\"14/06/2025 09:00\",\"%1\",\"%2\"").arg(bookingId, name));
            QVERIFY(g.cdsBookings.Locate(QStringLiteral("Booking ID"), {bookingId}));
            g.cdsBookings.Edit();
            g.cdsBookings.FieldByName(QStringLiteral("Gate ID")).SetAsString(id);
            g.cdsBookings.Post();
        };
        if (change == QLatin1String("release"))
            signInHere(QStringLiteral("B14"), QStringLiteral("Di Ode"));
        // At B: Di today, Cy yesterday, a walk-up, and Ed, whom no booking here names yet.
        PublishGateRecords(folder, gateB,
                           recordsBytes({"B001|14/06/2025 08:00|B14|Di Ode", "B002|13/06/2025 18:00|B13|Cy Ng",
                                         "B003|14/06/2025 08:30|Casual9|Al Walk", "B004|14/06/2025 08:40|B16|Ed Fox"}),
                           at(14, 9, 0));
        const TDateTime now = DateTimeFromQDateTime(testNow());
        // The reading, given the bookings as they are when it begins.
        SharedGatesView view = ReadSharedGates(folder, g.SharedGatesIdentity(), now);
        const BookingsForClaims taken = TakeBookingsForClaims(g.cdsBookings);
        QCOMPARE(taken.Stamps.size(), size_t(3));
        view.Claims = std::make_shared<const PeerClaims>(ClaimPeerRecords(view, taken));

        // What happens at this gate while the reading runs.
        if (change == QLatin1String("save")) {
            signInHere(QStringLiteral("B14"), QStringLiteral("Di Ode"));
        } else if (change == QLatin1String("release")) {
            QVERIFY(g.cdsGate.Locate(QStringLiteral("Gate ID"), {QStringLiteral("A001")}));
            g.cdsGate.Delete();
            QCOMPARE(ReleaseBookingsWithoutRecord(g.cdsBookings, g.cdsGate), 1);
        } else if (change == QLatin1String("import")) {
            QStringList lines = bookingCsv();
            lines.removeAt(2); // Cy
            lines << QStringLiteral("B16,Ed,Fox,,0,Adult weekend,Adult,ed@example.org,,");
            g.ImportBookings(lines, bookingRules(), false, true);
        }
        QCOMPARE(SameBookings(g.cdsBookings, taken), change == QLatin1String("none"));
        QCOMPARE(SignInCountText(CountSignIns(g.cdsBookings, g.cdsGate, now, &view)), counted);
        // The same as matching every booking afresh.
        SharedGatesView unclaimed = view;
        unclaimed.Claims.reset();
        QCOMPARE(SignInCountText(CountSignIns(g.cdsBookings, g.cdsGate, now, &unclaimed)), counted);
    }

    void goLiveStampsTheGateAndTheStampIsKept()
    {
        FakePrompter prompter;
        FakeShell shell;
        const QString file = dir.filePath(QStringLiteral("golive.dat"));
        {
            TdmGate gate(prompter, shell);
            gate.SetSharedGatesFolder(folder);
            gate.LoadGateRecords(file);
            gate.AppendGateRecord(QStringLiteral("\"13/06/2025 17:00\",\"B12\",\"Rehearsal\""));
            QCOMPARE(gate.GoLiveStamp(), QString());
            QVERIFY(ClearSignInRecords(gate, QString(), false, at(14, 7, 30)).Done);
            QCOMPARE(gate.GoLiveStamp(), QStringLiteral("2025-06-14 07:30:00"));
            const QString beat = QDir(folder).filePath(HeartbeatFileName(gate.SharedGatesIdentity()));
            QCOMPARE(heartbeatValue(beat, "GoLive"), QStringLiteral("2025-06-14 07:30:00"));
            QCOMPARE(heartbeatValue(beat, "Records"), QStringLiteral("0"));
            QCOMPARE(gate.AppendGateRecord(QStringLiteral("\"14/06/2025 09:00\",\"B12\",\"Ann Smith\"")),
                     QStringLiteral("A001"));
        }
        QVERIFY(ReadTextFileLines(TdmGate::GateIDMarkFileName(file))
                    .contains(QStringLiteral("GoLive=2025-06-14 07:30:00")));
        // A restart: the stamp and the numbering both as they were.
        TdmGate again(prompter, shell);
        again.LoadGateRecords(file);
        QCOMPARE(again.GoLiveStamp(), QStringLiteral("2025-06-14 07:30:00"));
        QCOMPARE(again.NextGateID(), QStringLiteral("A002"));
    }

    void aFolderThatCannotBeReadIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(TollwardError, ReadSharedGates(folder + "/missing", self, at(14, 9, 0)));
    }
};

QTEST_GUILESS_MAIN(TestSharedGates)
#include "tst_sharedgates.moc"
