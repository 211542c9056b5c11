#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/ConfigurationCheck.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/output/ExitReport.h"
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
// message) for a length that cannot be read or that no device has.
static bool InstructionLength(tarkon::ShellContext& context, const engine::CheckTexts& texts, const XcfChain& chain,
                              int index, int& length)
{
    const XcfChainDev* device = chain.GetDevice(index);
    length = device->GetByPass()->GetInstrLen();
    std::string problem;
    if (Named(device, "JTAG-SVF")) {
        length = GetSvfIRLength(Text(device->GetFile()));
        problem = FileIRLengthProblem(Text(device->GetFile()), length);
        if (!problem.empty())
            problem = texts.svfLengthLead + problem;
    } else if (Named(device, "JTAG-STAPL")) {
        const int stapl = GetStaplIRLength(Text(device->GetFile()));
        if (stapl > 0 || stapl == kIRLengthTooLong)
            problem = FileIRLengthProblem(Text(device->GetFile()), length = stapl);
    }
    if (problem.empty())
        problem = InstructionLengthProblem(chain, *device, index + 1, length);
    if (problem.empty())
        problem = BypassLengthProblem(*device, index + 1);
    if (problem.empty())
        return true;
    DisplayMessageBox(context, problem);
    DisplayMessage(context, problem);
    tarkon::NoteRunEnding(context, problem);
    return false;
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
        if (!InstructionLength(m_context, engine::TextsOf(*this), *chain, i, lengths[static_cast<std::size_t>(i)]))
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
                std::string instruction = Text(bypass->GetInstr());
                std::string data = Text(bypass->GetBypassVal());
                // A record may give a length alone (a placeholder, or a device
                // played from its own file): BYPASS is all ones where the text
                // gives fewer bits, as the chain verification and the SVF
                // writer shift it (zeros would select EXTEST), and the device
                // still puts its one bypass bit into every data scan.
                const int length = lengths[static_cast<std::size_t>(j)];
                if (length > 0) {
                    if (instruction.size() < static_cast<std::size_t>(length))
                        instruction.resize(static_cast<std::size_t>(length), '1');
                    if (data.empty())
                        data.push_back('0');
                }
                (j < i ? out.tirPattern : out.hirPattern) += instruction;
                (j < i ? out.tdrPattern : out.hdrPattern) += data;
            }
            // A ZelmoPlus part holds a second device on its TDO side, in
            // bypass behind the part's instruction: its one bit comes before
            // the part's data, as the chain verification reads its ID code.
            if (IsZelmoPlusFamily(device->GetFamily()))
                out.hdrPattern += '0';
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
