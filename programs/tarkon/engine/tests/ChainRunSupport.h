/*
 * Builds a ready-to-run chain executor in a test shell's own folder and offers helpers that fill
 * its chain. The constructor copies the data files, loads the device database from the copies,
 * then creates the view, the engine and a JTAG project that the view takes over. A test adds its
 * devices, starts the engine itself, and reads the outcome from the status cells and the message
 * pane. Chain entries and grid rows are added together and must stay in step.
 */
#pragma once

// A shell with the program's device database and a chain view of the
// simulated board's parts, for runs of the chain executor over a scripted
// algorithm processor.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/tests/OperationTestSupport.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace enginetest {

struct ChainRun {
    ChainRun()
    {
        namespace fs = std::filesystem;
        const std::string data = std::string(TARKON_SOURCE_DIR) + "/data/";
        for (const char* f : {"QorXDF.dtd", "QorXCF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "ErrorList.txt"})
            fs::copy_file(data + f, shell.folder.File(f));
        fs::copy(data + "DataBase", shell.context.g_strDatabaseDir, fs::copy_options::recursive);
        // The copies above have to be in place by now. The result is kept instead of asserted,
        // since a constructor cannot use ASSERT, so a test can compare it.
        loaded = tarkon::LoadStartupDeviceDatabase(shell.context);
        shell.UseLog();
        view = std::make_unique<chainview::CMyListView>(shell.context, state);
        view->InitColumns();
        engine = std::make_unique<ChainEngine>(shell.context, *view);
        // The engine is told that the configuration check passed, so these runs do not depend on
        // its rules.
        engine->SetConfigurationCheck([] { return 1; });
        engine->SetAlgorithmSessions(&sessions);
        project = new XcfProject();
        view->m_pProject = project;
        project->GetOptions()->SetProgramMode("SEQUENTIAL");
        project->GetOptions()->SetProcessType("ENTIRED CHAIN");
        chain = project->NewChain();
        chain->SetComm("JTAG");
    }

    static void SetBypass(XcfChainDev* d, int length)
    {
        // All ones is the BYPASS instruction of IEEE 1149.1: a length of 8 gives 11111111.
        std::string ones(static_cast<std::size_t>(length), '1');
        std::string zero = "0";
        d->GetByPass()->SetInstrLen(length);
        d->GetByPass()->SetInstr(ones.data());
        d->GetByPass()->SetBypassLen(1);
        d->GetByPass()->SetBypassVal(zero.data());
    }

    // A device of the board's fuse-array part with the example JEDEC file.
    XcfChainDev* AddFuse(const char* operation)
    {
        XcfChainDev* d = Add("sf256", 8, operation);
        d->SetFamily("SimFuse");
        d->SetVendor("Tarkon");
        d->SetPackage("SIM8");
        d->SetFile((std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed").c_str());
        return d;
    }
    // A placeholder of the given instruction length.
    XcfChainDev* AddPlaceholder(int length)
    {
        XcfChainDev* d = Add("JTAG-NOP", length, "Bypass");
        d->SetFamily("Custom");
        return d;
    }
    XcfChainDev* Add(const char* name, int length, const char* operation)
    {
        XcfChainDev* d = chain->NewDevice();
        // NewDevice has already raised the count, so the first device gets position 1 here, and
        // row 0 with the label 1 below.
        d->SetPos(static_cast<uint16_t>(chain->GetDeviceCount()));
        d->SetName(name);
        d->SetOperation(operation);
        SetBypass(d, length);
        view->Rows().InsertItem(chain->GetDeviceCount() - 1, std::to_string(chain->GetDeviceCount()),
                                chainview::kImageDevice, 0, chain->GetDeviceCount() - 1);
        return d;
    }

    std::string Status(int row) const { return view->Rows().GetItemText(row, "Status"); }
    const std::string& Pane() const { return shell.ui.Pane(); }
    std::size_t Count(const std::string& text) const
    {
        std::size_t n = 0;
        // The search moves on by one character, so overlapping matches count too.
        for (std::size_t at = Pane().find(text); at != std::string::npos; at = Pane().find(text, at + 1))
            ++n;
        return n;
    }

    shelltest::TestShell shell;
    int loaded = -1;
    // The processor of the runs; tests of the live road set none.
    ScriptedBoard board;
    // Built from board and therefore declared after it. Members are destroyed in reverse order, so
    // the engine goes before the view, the state and the sessions it was given.
    ScriptedBoardSessions sessions{board};
    chainview::ProgramState state;
    std::unique_ptr<chainview::CMyListView> view;
    std::unique_ptr<ChainEngine> engine;
    XcfProject* project = nullptr; // owned by the view
    XcfChain* chain = nullptr;
};

} // namespace enginetest
