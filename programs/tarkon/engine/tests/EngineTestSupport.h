#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace enginetest {

// A shell in window mode with one chain view and its engine; messages land
// in the recording windows' status pane.
struct EngineShell {
    EngineShell()
    {
        view = std::make_unique<chainview::CMyListView>(shell.context, state);
        view->InitColumns();
        engine = std::make_unique<ChainEngine>(shell.context, *view);
    }

    // One JTAG chain of devices with the given names, a row each; the view
    // owns the project.
    XcfChain* Chain(std::initializer_list<const char*> names)
    {
        auto* project = new XcfProject();
        XcfChain* chain = project->NewChain();
        chain->SetComm("JTAG");
        int pos = 0;
        for (const char* name : names) {
            XcfChainDev* d = chain->NewDevice();
            d->SetPos(static_cast<uint16_t>(++pos));
            d->SetName(name);
            view->Rows().InsertItem(pos - 1, std::to_string(pos), chainview::kImageDevice, 0, pos - 1);
        }
        delete view->m_pProject;
        view->m_pProject = project;
        return chain;
    }

    const std::string& Pane() const { return shell.ui.Pane(); }

    shelltest::TestShell shell;
    chainview::ProgramState state;
    std::unique_ptr<chainview::CMyListView> view;
    std::unique_ptr<ChainEngine> engine;
};

// The first row of a fuse-data field as hexadecimal digits, byte 0 first;
// empty when there is no such field.
inline std::string FieldHex(const SvpData* data, const char* name)
{
    SVFDataField* field = data ? data->GetDataField(name) : nullptr;
    BByteBuffer* row = field ? field->GetRow(1) : nullptr;
    std::string hex;
    for (unsigned i = 0; row && i < row->GetTotalSize(); ++i) {
        char b[3];
        std::snprintf(b, sizeof b, "%.2X", row->ReadData(static_cast<int>(i)));
        hex += b;
    }
    return hex;
}

} // namespace enginetest
