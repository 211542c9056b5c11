#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ChainShared.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"

using svfgen::Equal;
using svfgen::Str;

namespace {

// The instruction length of one device; false (after the message, when
// asked for) for a length that cannot be read or that no device has.
bool InstructionLength(tarkon::ShellContext& context, const XcfChain& chain, const XcfChainDev& device, int position,
                       int& length, bool report)
{
    length = device.GetByPass()->GetInstrLen();
    std::string problem;
    if (IsBypassDevice(&device, 3)) {
        // Its record's length, as it stands.
    } else if (Equal(device.GetName(), "JTAG-SVF")) {
        length = GetSvfIRLength(Str(device.GetFile()));
        problem = FileIRLengthProblem(Str(device.GetFile()), length);
    } else if (Equal(device.GetName(), "JTAG-STAPL")) {
        const int stapl = GetStaplIRLength(Str(device.GetFile()));
        if (stapl > 0 || stapl == kIRLengthTooLong)
            problem = FileIRLengthProblem(Str(device.GetFile()), length = stapl);
    }
    if (problem.empty())
        problem = InstructionLengthProblem(chain, device, position, length);
    if (problem.empty())
        problem = BypassLengthProblem(device, position);
    if (problem.empty())
        return true;
    if (report) {
        DisplayMessageBox(context, problem);
        DisplayMessage(context, problem);
    }
    return false;
}

// The data bits a bypassed device adds. Every device has its BYPASS
// register, also without a bypass record (a file device, a placeholder):
// one bit.
int DataBits(const XcfChainDev& device)
{
    const XcfDevBypass* bypass = device.GetByPass();
    const int bits = bypass->GetBypassLen() > 0 ? bypass->GetBypassLen()
                                                : static_cast<int>(std::string(Str(bypass->GetBypassVal())).size());
    return bits > 0 ? bits : 1;
}

// A text cut or filled to its count.
std::string Fit(const char* text, int count, char fill)
{
    std::string bits = Str(text);
    bits.resize(count > 0 ? static_cast<std::size_t>(count) : 0, fill);
    return bits;
}

} // namespace

namespace svfgen {

bool ChainDeviceBypass(tarkon::ShellContext& context, const XcfChain& chain, const XcfChainDev& device, int position,
                       DeviceBypass& out, bool report)
{
    int length = 0;
    if (!InstructionLength(context, chain, device, position, length, report))
        return false;
    const XcfDevBypass* bypass = device.GetByPass();
    out.instructionLength = length;
    // BYPASS is all ones where the record gives fewer bits (or none).
    out.instruction = Fit(bypass->GetInstr(), length, '1');
    out.dataLength = DataBits(device);
    out.data = Fit(bypass->GetBypassVal(), out.dataLength, '0');
    return true;
}

} // namespace svfgen

int CGenerateSVFDlg::GetHeaderTrailerInfo(int chainIndex, int deviceIndex, HeaderTrailerInfo& out)
{
    return GetHeaderTrailerInfo(m_pProject.get(), chainIndex, deviceIndex, out);
}

// Every device before and after the target adds its bypass texts, each
// fitted to the device's own instruction length and bypass length, so that
// the patterns always hold as many bits as their counts say.
int CGenerateSVFDlg::GetHeaderTrailerInfo(XcfProject* project, int chainIndex, int deviceIndex, HeaderTrailerInfo& out)
{
    if (project == nullptr)
        return 1;
    XcfChain* chain = project->GetChain(chainIndex);
    if (chain == nullptr || deviceIndex < 0 || deviceIndex >= chain->GetDeviceCount())
        return 0;
    const bool keep = m_keepChainPatterns && project == m_pProject.get();
    bool framed = false;
    if (keep && m_chainPatterns && chain == m_patternsChain) {
        framed = m_chainPatterns->Frame(deviceIndex, out);
    } else if (std::vector<rules::BypassMember> members; !ChainBypassMembers(*chain, members)) {
        return 0;
    } else if (!keep) {
        framed = rules::ComputeBypassBits(members, deviceIndex, out);
    } else {
        m_chainPatterns = std::make_unique<rules::ChainBypassPatterns>(members);
        m_patternsChain = chain;
        framed = m_chainPatterns->Frame(deviceIndex, out);
    }
    // A ZelmoPlus part holds a second device on its TDO side, in bypass
    // behind the part's instruction: its one bit comes before the part's
    // data, as in a run on the cable.
    if (framed && IsZelmoPlusFamily(chain->GetDevice(deviceIndex)->GetFamily())) {
        out.hdrPattern += '0';
        out.hdrLength = static_cast<int>(out.hdrPattern.size());
    }
    return framed ? 1 : 0;
}

bool CGenerateSVFDlg::ChainBypassMembers(const XcfChain& chain, std::vector<rules::BypassMember>& members)
{
    members.clear();
    members.reserve(static_cast<std::size_t>(chain.GetDeviceCount()));
    for (int i = 0; i < chain.GetDeviceCount(); ++i) {
        svfgen::DeviceBypass b;
        if (!svfgen::ChainDeviceBypass(m_context, chain, *chain.GetDevice(i), i + 1, b))
            return false;
        members.push_back({b.instructionLength, std::move(b.instruction), b.dataLength, std::move(b.data)});
    }
    return true;
}

CGenerateSVFDlg::ChainPatternsScope::ChainPatternsScope(CGenerateSVFDlg& engine) : m_engine(engine)
{
    engine.m_keepChainPatterns = true;
}

CGenerateSVFDlg::ChainPatternsScope::~ChainPatternsScope()
{
    m_engine.m_keepChainPatterns = false;
    m_engine.m_chainPatterns.reset();
    m_engine.m_patternsChain = nullptr;
    m_engine.m_sharedReading = {};
    m_engine.m_lastComposition = {};
    m_engine.m_lastCompositionFile.clear();
    m_engine.m_composeAlgorithmsOnly = false;
    m_engine.m_pendingAlgorithm = {};
}
