// The help document F1 opens is made from docs/help by ./run help and committed; building
// never runs the converter. These checks catch a source edited without making the
// document again, and a document that lost its parts or its pictures.
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString helpFolder = QStringLiteral(TOLLWARD_SOURCE_DIR "/docs/help/");

QByteArray helpDocument()
{
    return ReadExistingFileBytes(QStringLiteral(TOLLWARD_SOURCE_DIR "/src/app/Tollward.rtf"));
}

QByteArray helpSource()
{
    return ReadExistingFileBytes(helpFolder + QStringLiteral("Tollward.md"));
}

} // namespace

class TestHelpDocument : public QObject {
    Q_OBJECT

private slots:
    void isAnRtfDocument();
    void isMadeFromTheSourcesAsCommitted();
    void holdsEveryPartOfTheSource();
    void embedsEveryPictureTheSourceShows();
};

void TestHelpDocument::isAnRtfDocument()
{
    QVERIFY(helpDocument().startsWith("{\\rtf1"));
}

void TestHelpDocument::isMadeFromTheSourcesAsCommitted()
{
    // The hash make-rtf.sh writes: the Markdown, then every picture in file-name order.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(helpSource());
    const QDir images(helpFolder + QStringLiteral("images"));
    QStringList pictures = images.entryList({QStringLiteral("*.png")}, QDir::Files);
    std::sort(pictures.begin(), pictures.end()); // code-point order, as the script's C locale
    for (const QString &picture : std::as_const(pictures))
        hash.addData(ReadExistingFileBytes(images.filePath(picture)));
    const QByteArray stamp = "{\\*\\tollwardsource " + hash.result().toHex() + '}';
    QVERIFY2(helpDocument().contains(stamp),
             "src/app/Tollward.rtf is older than docs/help: make it again with ./run help");
}

void TestHelpDocument::holdsEveryPartOfTheSource()
{
    const QString document = QString::fromUtf8(helpDocument());
    int parts = 0;
    for (const QByteArray &line : helpSource().split('\n')) {
        if (!line.startsWith("# "))
            continue;
        ++parts;
        // A paragraph of the first outline level, the heading's text closing it.
        const QString heading = QString::fromUtf8(line.mid(2).trimmed());
        const QString pattern = QStringLiteral("\\\\outlinelevel0 [^\\n]*") + QRegularExpression::escape(heading)
                                + QStringLiteral("\\\\par\\}");
        const QRegularExpression paragraph(pattern);
        QVERIFY2(paragraph.match(document).hasMatch(), qPrintable(heading));
    }
    QVERIFY(parts >= 5); // before, at and after the event, the messages, the keys
}

void TestHelpDocument::embedsEveryPictureTheSourceShows()
{
    const QString source = QString::fromUtf8(helpSource());
    const QRegularExpression picture(QStringLiteral(R"(!\[[^\]]*\]\((images/[^)]+\.png)\))"));
    int shown = 0;
    for (const QRegularExpressionMatch &m : picture.globalMatch(source)) {
        ++shown;
        QVERIFY2(QFile::exists(helpFolder + m.captured(1)), qPrintable(m.captured(1)));
    }
    QVERIFY(shown > 0);
    // Each picture is in the document itself, as PNG data, not a link to a file beside it.
    QCOMPARE(int(helpDocument().count("{\\pict\\pngblip")), shown);
}

QTEST_GUILESS_MAIN(TestHelpDocument)
#include "tst_helpdocument.moc"
