#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "converters/ateout/AteOut.h"
#include "programs/tarkon/generators/ate/GenerateATE.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace atetest {

namespace fs = std::filesystem;

inline std::string Source(const std::string& path)
{
    return std::string(TARKON_SOURCE_DIR) + "/" + path;
}

// A shell with the suite's run-time files and device database in a folder
// of its own (also the working folder), the example chain beside them, and
// the tester programs stamped with one fixed time.
struct AteShell {
    AteShell()
    {
        for (const char* f : {"QorXDF.dtd", "QorXCF.dtd", "SVF_Plus.dtd", "ErrorList.txt"})
            fs::copy_file(Source("data/") + f, shell.folder.File(f));
        fs::copy(Source("data/DataBase"), shell.context.g_strDatabaseDir, fs::copy_options::recursive);
        loaded = tarkon::LoadStartupDeviceDatabase(shell.context);
        fs::copy_file(Source("examples/chain.xcf"), shell.folder.File("chain.xcf"));
        fs::copy_file(Source("examples/u3.jed"), shell.folder.File("u3.jed"));
        shell.context.g_bCommandLineMode = true;
        shell.context.g_bConsoleOutput = true;
        ateout::SetClock([] { return std::time_t{1767225600}; }); // 2026-01-01 00:00:00 UTC
    }
    ~AteShell() { ateout::SetClock({}); }

    // The generator opened on the example chain, as the chain view opens it.
    std::unique_ptr<CGenerateATEDlg> Dialog(const std::string& chain = "chain.xcf")
    {
        auto dlg = std::make_unique<CGenerateATEDlg>(shell.context);
        dlg->m_strSourceFile = shell.folder.File(chain);
        EXPECT_EQ(dlg->OnInitDialog(), 1);
        return dlg;
    }

    std::string File(const std::string& name) const { return shell.folder.File(name); }

    shelltest::TestShell shell;
    int loaded = -1;
};

} // namespace atetest
