#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace chainviewtest {

inline const std::string kData = std::string(TARKON_SOURCE_DIR) + "/programs/tarkon/chainview/tests/data/";

// Save As answers from a script.
class ScriptedRequests : public chainview::ChainViewRequests {
public:
    std::optional<std::string> RequestSaveAsName() override { return saveAs; }
    std::optional<std::string> RequestDataFileName() override { return dataFile; }
    void SetClipboardText(const std::string& text) override { clipboard = text; }
    std::string clipboard;
    std::optional<std::string> saveAs;
    std::optional<std::string> dataFile;
};

// A shell with the chain view's device database, and one chain view.
struct ChainViewShell {
    ChainViewShell()
    {
        namespace fs = std::filesystem;
        for (const char* f : {"QorXDF.dtd", "QorXCF.dtd", "ErrorList.txt"})
            fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/data/" + f, shell.folder.File(f));
        fs::create_directories(shell.context.g_strDatabaseDir);
        fs::copy_file(kData + "ChainDevices.xdf", shell.context.g_strDatabaseDir + "/Tarkon.xdf");
        loaded = tarkon::LoadStartupDeviceDatabase(shell.context) == 0;
        view = std::make_unique<chainview::CMyListView>(shell.context, state, &requests);
        view->InitColumns();
    }

    // A project of the given chains (interface text, device names); the
    // view owns it.
    XcfProject* Project(std::initializer_list<std::pair<const char*, std::initializer_list<const char*>>> chains)
    {
        auto* project = new XcfProject();
        for (const auto& [comm, names] : chains) {
            XcfChain* chain = project->NewChain();
            chain->SetComm(comm);
            int pos = 0;
            for (const char* name : names) {
                XcfChainDev* d = chain->NewDevice();
                d->SetPos(static_cast<uint16_t>(++pos));
                d->SetName(name);
            }
        }
        delete view->m_pProject;
        view->m_pProject = project;
        return project;
    }

    std::string Copy(const std::string& fixture)
    {
        const std::string to = shell.folder.File(fixture);
        std::filesystem::copy_file(kData + fixture, to, std::filesystem::copy_options::overwrite_existing);
        return to;
    }

    shelltest::TestShell shell;
    bool loaded = false;
    chainview::ProgramState state;
    ScriptedRequests requests;
    std::unique_ptr<chainview::CMyListView> view;
};

} // namespace chainviewtest
