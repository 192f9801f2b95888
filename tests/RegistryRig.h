#pragma once
// The registry module in a folder of its own, for the registry tests: an Http that gives
// one canned answer, and a registry opened from an empty first start.
#include "FakePrompter.h"
#include "FixedClock.h"
#include "RegistryLines.h"
#include "platform/Http.h"
#include "platform/NullServices.h"
#include "registry/RegistryImport.h"
#include "registry/dmMRVAReg.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace registryrig {

// Gives the same answer to every request and counts the requests.
class CannedHttp : public Http {
public:
    HttpResponse get(const HttpRequest &request, const HttpWaiting &) override
    {
        requests.append(request);
        return answer;
    }
    HttpResponse answer;
    QList<HttpRequest> requests;
};

inline void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A registry opened from an empty first start in a folder of its own.
struct Registry {
    QTemporaryDir dir;
    FakePrompter prompter;
    FixedClock clock;
    NoHttp http;
    TdmMRVA module{prompter, clock, http};

    explicit Registry(const QByteArray &groups = QByteArray())
    {
        if (!groups.isNull())
            writeFile(dir.filePath("groups.csv"), groups);
        const QString file = dir.filePath("MembersTollward.dat");
        module.SetRegistryFile(file);
        module.OpenRegistry(file, QString(), QString());
        prompter.clear();
    }
    int import(const QStringList &lines) { return import(registrylines::bytes(lines)); }
    int import(const QByteArrayList &lines)
    {
        module.ImportRunning = true;
        const int n = ImportRegistryLines(module.cdsMembers, lines, module, prompter);
        module.ImportRunning = false;
        return n;
    }
    TField &field(const char *name) { return module.cdsMembers.FieldByName(QString::fromLatin1(name)); }
    QString text(const char *name) { return field(name).AsString(); }
    bool locate(int number) { return module.cdsMembers.Locate(QStringLiteral("Member Number"), {number}); }
};

} // namespace registryrig
