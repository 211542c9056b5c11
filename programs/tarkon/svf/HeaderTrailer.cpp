#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"

using svfgen::Equal;
using svfgen::Str;

namespace {

// The instruction length of one device; false (after the message) for a
// length that cannot be read or that no device has.
bool InstructionLength(tarkon::ShellContext& context, const XcfChain& chain, int index, int& length)
{
    const XcfChainDev* device = chain.GetDevice(index);
    length = device->GetByPass()->GetInstrLen();
    std::string problem;
    if (IsBypassDevice(device, 3)) {
        // Its record's length, as it stands.
    } else if (Equal(device->GetName(), "JTAG-SVF")) {
        length = GetSvfIRLength(Str(device->GetFile()));
        problem = FileIRLengthProblem(Str(device->GetFile()), length);
    } else if (Equal(device->GetName(), "JTAG-STAPL")) {
        const int stapl = GetStaplIRLength(Str(device->GetFile()));
        if (stapl > 0 || stapl == kIRLengthTooLong)
            problem = FileIRLengthProblem(Str(device->GetFile()), length = stapl);
    }
    if (problem.empty())
        problem = InstructionLengthProblem(chain, *device, index + 1, length);
    if (problem.empty())
        problem = BypassLengthProblem(*device, index + 1);
    if (problem.empty())
        return true;
    DisplayMessageBox(context, problem);
    DisplayMessage(context, problem);
    return false;
}

// The data bits a bypassed device adds. An SVF or STAPL file device has its
// BYPASS register even without a bypass record: one bit.
int DataBits(const XcfChainDev* device)
{
    const XcfDevBypass* bypass = device->GetByPass();
    const int bits = bypass->GetBypassLen() > 0 ? bypass->GetBypassLen()
                                                : static_cast<int>(std::string(Str(bypass->GetBypassVal())).size());
    if (bits == 0 && (Equal(device->GetName(), "JTAG-SVF") || Equal(device->GetName(), "JTAG-STAPL")))
        return 1;
    return bits;
}

} // namespace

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
    std::vector<rules::BypassMember> members;
    for (int i = 0; i < chain->GetDeviceCount(); ++i) {
        int length = 0;
        if (!InstructionLength(m_context, *chain, i, length))
            return 0;
        const XcfDevBypass* bypass = chain->GetDevice(i)->GetByPass();
        members.push_back({length, Str(bypass->GetInstr()), DataBits(chain->GetDevice(i)), Str(bypass->GetBypassVal())});
    }
    rules::ComputeBypassBits(members, deviceIndex, out);
    return 1;
}
