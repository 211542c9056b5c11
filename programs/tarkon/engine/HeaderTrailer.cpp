#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"

namespace {

std::string Text(const char* text)
{
    return text ? text : "";
}

bool Named(const XcfChainDev* device, const char* name)
{
    return Text(device->GetName()) == name;
}

} // namespace

// The instruction length a device adds to the chain; false (after the
// message) for an SVF device whose file gives none.
static bool InstructionLength(tarkon::ShellContext& context, const XcfChainDev* device, int& length)
{
    length = device->GetByPass()->GetInstrLen();
    if (Named(device, "JTAG-SVF")) {
        length = GetSvfIRLength(Text(device->GetFile()));
        if (length > 0)
            return true;
        const std::string text = "File " + Text(device->GetFile()) + ": Failed to read the Instruction Length!\r\n";
        DisplayMessageBox(context, text);
        DisplayMessage(context, text);
        return false;
    }
    if (Named(device, "JTAG-STAPL")) {
        const int stapl = GetStaplIRLength(Text(device->GetFile()));
        if (stapl > 0)
            length = stapl;
    }
    return true;
}

int ChainEngine::BuildHeaderTrailer(XcfProject* project, int chainIndex, int deviceIndex, engine::HeaderTrailer& out)
{
    if (project == nullptr)
        return 1;
    const XcfProjectOption* options = project->GetOptions();
    m_run.continueOnError = options->GetContinueOnError() != 0;
    m_run.tckDelay = options->GetTCKDelay();
    const XcfChain* chain = project->GetChain(chainIndex);
    const int count = chain ? chain->GetDeviceCount() : 0;
    std::vector<int> lengths(static_cast<std::size_t>(count), 0);
    int total = 0;
    for (int i = 0; i < count; ++i) {
        if (!InstructionLength(m_context, chain->GetDevice(i), lengths[static_cast<std::size_t>(i)]))
            return 0;
        total += lengths[static_cast<std::size_t>(i)];
    }
    out = engine::HeaderTrailer{};
    int before = 0;
    for (int i = 0; i < count; ++i) {
        const XcfChainDev* device = chain->GetDevice(i);
        const int own = lengths[static_cast<std::size_t>(i)];
        if (i == deviceIndex && !IsBypassDevice(device, 3)) {
            for (int j = 0; j < count; ++j) {
                if (j == i)
                    continue;
                const XcfDevBypass* bypass = chain->GetDevice(j)->GetByPass();
                (j < i ? out.tirPattern : out.hirPattern) += Text(bypass->GetInstr());
                (j < i ? out.tdrPattern : out.hdrPattern) += Text(bypass->GetBypassVal());
            }
            out.tirLength = before;
            out.hirLength = total - before - own;
            out.tdrLength = static_cast<int>(out.tdrPattern.size());
            out.hdrLength = static_cast<int>(out.hdrPattern.size());
            return 1;
        }
        before += own;
    }
    // Beyond the chain or a bypass-type device: everything counts as trailer.
    out.tirLength = total;
    out.tdrLength = count;
    return 1;
}
