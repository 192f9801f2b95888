// A registry download of arbitrary bytes, imported into a fresh Australian table and a
// fresh New Zealand buffer as the fetch does it.
// Checks: nothing crashes; every record stored is one the import counted; a stored
// member always has a name or a member number (the post check holds).
#include "platform/Clock.h"
#include "platform/Http.h"
#include "platform/NullServices.h"
#include "platform/Prompter.h"
#include "registry/RegistryImport.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"
#include "util/mrvaUtils.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

template <typename Module>
void importInto(Module &module, const QByteArrayList &lines, Prompter &prompter)
{
    TClientDataSet &table = module.cdsMembers;
    table.CreateDataSet();
    module.ImportRunning = true;
    const int count = ImportRegistryLines(table, lines, module, prompter);
    module.ImportRunning = false;
    check(count == table.RecordCount());
    for (table.First(); !table.Eof(); table.Next()) {
        check(!table.FieldByName(QStringLiteral("Member Number")).AsString().isEmpty()
              || !table.FieldByName(QStringLiteral("Last Name")).AsString().isEmpty()
              || !table.FieldByName(QStringLiteral("First Name")).AsString().isEmpty());
        for (TField *field : table.Fields())
            (void)field->DisplayText(); // calculated fields and display texts of every record
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayList lines = SplitByteLines(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    QuietPrompter prompter;
    SystemClock clock;
    NoHttp http;
    TdmMRVA registry(prompter, clock, http);
    importInto(registry, lines, prompter);
    TdmMRVNZ nzRegistry(prompter, clock, http);
    importInto(nzRegistry, lines, prompter);
    return 0;
}
