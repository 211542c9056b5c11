// The shell's legacy chain descriptions: the first byte picks the DLD or the
// chain window (.wch) importer and, for DLD, the main program's or Kestrad's
// rules; devices are completed from a test database.
#include <memory>

#include "chain/XcfProject.h"
#include "fuzz/FuzzDatabase.h"
#include "fuzz/FuzzShell.h"
#include "fuzz/FuzzSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/kestrad/dialogs/KestradLegacyImport.h"
#include "programs/tarkon/shell/import/LegacyImport.h"

namespace {

tarkon::ShellContext& Shell()
{
    static tarkon::ShellContext* context = [] {
        auto* c = fuzz::NewQuietShell();
        c->g_strDatabaseDir = fuzz::ProgramDir() + std::string("/DataBase");
        c->g_pDeviceList = fuzz::ReadDatabase("programs/tarkon/chainview/tests/data/ChainDevices.xdf");
        return c;
    }();
    return *context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    tarkon::ShellContext& context = Shell();
    XcfProject project;
    if (data[0] % 2 == 0)
        ImportDldFile(context, fuzz::WriteInput("in.dld", data + 1, size - 1), &project,
                      data[0] % 4 == 0 ? DldFlavour{} : kestrad::DldImportFlavour());
    else
        ImportWchFile(context, fuzz::WriteInput("in.wch", data + 1, size - 1), &project);
    return 0;
}
