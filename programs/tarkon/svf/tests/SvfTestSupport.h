#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "algorithm/SvfLint.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/svf/GenerateSVF.h"

namespace svftest {

namespace fs = std::filesystem;

inline const std::string kData = std::string(TARKON_SOURCE_DIR) + "/programs/tarkon/svf/tests/data/";

// The creation date every golden file carries.
inline std::time_t FixedClock()
{
    return 1767225600;
} // 2026-01-01 00:00:00 UTC

// A shell with the suite's run-time files and the tests' device database,
// in a folder of its own that is also the working folder.
struct SvfShell {
    SvfShell()
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        for (const char* f : {"QorXDF.dtd", "QorXCF.dtd", "SVF_Plus.dtd", "ErrorList.txt"})
            fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/data/" + f, shell.folder.File(f));
        fs::copy(kData + "DataBase", shell.context.g_strDatabaseDir, fs::copy_options::recursive);
        loaded = tarkon::LoadStartupDeviceDatabase(shell.context);
    }
    shelltest::TestShell shell;
    int loaded = -1;
};

#ifdef TARKON_BIN_DIR
// The suite's run-time files and its own database in the shell's folders,
// the build's program directory, the log on: 0 when the database loaded.
inline int UseSuiteDatabase(shelltest::TestShell& shell)
{
    for (const char* f : {"QorXDF.dtd", "QorXCF.dtd", "SVF_Plus.dtd", "ErrorList.txt"})
        fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/data/" + f, shell.folder.File(f));
    fs::copy(std::string(TARKON_SOURCE_DIR) + "/data/DataBase", shell.context.g_strDatabaseDir,
             fs::copy_options::recursive);
    shell.context.g_strStartDir = TARKON_BIN_DIR;
    shell.UseLog();
    return tarkon::LoadStartupDeviceDatabase(shell.context);
}
#endif

// The shell of a test: every SVF file the test leaves in its folder passes
// the checker, unless the test says its files are no SVF to check.
struct CheckedSvfShell : SvfShell {
    ~CheckedSvfShell()
    {
        if (!checkSvfFiles)
            return;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(shell.folder.Path(), ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().extension() != ".svf" || !it->is_regular_file())
                continue;
            svflint::Finding finding;
            EXPECT_EQ(svflint::CheckFile(it->path().string(), &finding), 0)
                << it->path() << ": " << finding.message << " line " << finding.line;
        }
    }
    bool checkSvfFiles = true;
};

inline void SetBypass(XcfChainDev* d, int irLength, const char* instruction, const char* value = "0")
{
    std::string i = instruction;
    std::string v = value;
    d->GetByPass()->SetInstrLen(irLength);
    d->GetByPass()->SetInstr(i.data());
    d->GetByPass()->SetBypassLen(static_cast<int>(v.size()));
    d->GetByPass()->SetBypassVal(v.data());
}

// A chain device of the simulated board's fuse-array part.
inline XcfChainDev* AddFuseDevice(XcfChain* chain, int pos, const char* operation, const std::string& file = "")
{
    XcfChainDev* d = chain->NewDevice();
    d->SetPos(static_cast<uint16_t>(pos));
    d->SetName("sf256");
    d->SetFamily("SimFuse");
    d->SetVendor("Tarkon");
    d->SetPackage("SIM8");
    d->SetPON("SF256-SIM8");
    d->SetOperation(operation);
    d->SetFile(file.c_str());
    SetBypass(d, 8, "11111111");
    return d;
}

inline XcfChainDev* AddPseudoDevice(XcfChain* chain, int pos, const char* name, int irLength, const char* operation)
{
    XcfChainDev* d = chain->NewDevice();
    d->SetPos(static_cast<uint16_t>(pos));
    d->SetName(name);
    d->SetFamily("Custom");
    d->SetPON(name);
    d->SetOperation(operation);
    SetBypass(d, irLength, std::string(static_cast<std::size_t>(irLength), '1').c_str());
    return d;
}

// The simulated board's default chain: U1 (6-bit instruction register) and
// U2 (8 bits) in bypass, U3 the fuse-array part.
inline std::unique_ptr<XcfProject> DefaultBoardProject(const char* u3Operation = "Erase,Program,Verify")
{
    auto project = std::make_unique<XcfProject>();
    XcfChain* chain = project->NewChain();
    chain->SetComm("JTAG");
    AddPseudoDevice(chain, 1, "JTAG-NOP", 6, "Bypass");
    AddPseudoDevice(chain, 2, "JTAG-NOP", 8, "Bypass");
    AddFuseDevice(chain, 3, u3Operation, kData + "u3.jed");
    return project;
}

} // namespace svftest
