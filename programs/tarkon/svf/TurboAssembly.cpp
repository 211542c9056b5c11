#include <unistd.h>

#include "algorithm/SvpReader.h"
#include "algorithm/runner/TurboProject.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ChainShared.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/OperationRules.h"

namespace svfgen {

namespace {

int ComposeTurboAlgorithm(tarkon::ShellContext& context, const TurboEntry& e, jtagShiftBitStream& instruction,
                          jtagShiftBitStream& data)
{
    const std::string name = Empty(e.record->GetTurboAlgTemplate()) ? "NOOP.svp" : e.record->GetTurboAlgTemplate();
    const std::string templatePath = FindTemplate(context, name);
    if (templatePath.empty()) {
        DisplayMessage(context, "\r\n\tFailed to read algorithm file: " + name + "\r\n");
        return -1;
    }
    XcfDevOption* options = e.device->GetDeviceOption();
    const std::string keyword = BoundaryScanKeyword(e.device, true, e.dynamic);
    SvpReader composer;
    int rc = composer.InitSVPFile(e.record, e.algorithmPath.c_str(), context.g_strStartDir.c_str(), "WRITE", 0, "", 0,
                                  "", 0, "", 0, "", Str(e.chain->GetComm()), options->GetIOVector(), keyword.c_str(),
                                  &instruction, &data, options->GetIOVectorMask(), options->GetIOLVDS(),
                                  options->GetMDROption(), options->GetSecurityOption());
    if (rc >= 0)
        rc = composer.Write(templatePath.c_str());
    if (rc < 0 && e.writeError != nullptr)
        *e.writeError = composer.GetWriteError();
    if (rc < 0)
        RemoveFile(e.algorithmPath);
    return rc;
}

int LoadReader(tarkon::ShellContext& context, SVPTurboDevice& t, const std::string& file, const char* failure)
{
    const int rc = t.InitSvpReader(context.g_strStartDir.c_str(), file.c_str());
    if (rc >= 0)
        return 0;
    ReportProcessorErrors(context, t.GetErrorHandler());
    DisplayMessage(context, failure);
    return rc;
}

} // namespace

int AddTurboDevice(tarkon::ShellContext& context, SVPTurboChain& turbo, const TurboEntry& e)
{
    XcfChainDev* device = e.device;
    // A device played from its own file has no bypass record: its file
    // gives the length the chain's scans must count.
    DeviceBypass bypass;
    if (!ChainDeviceBypass(context, *e.chain, *device, device->GetPos(), bypass)) {
        DisplayMessage(context, e.failure);
        return -1;
    }
    SVPTurboDevice* t = turbo.AddNewDevice();
    t->SetDeviceName(device->GetName());
    t->SetBypassInstructionLength(bypass.instructionLength);
    t->SetBypassDataLength(bypass.dataLength);
    const bool bypassed = e.record == nullptr || IsBypassInst(e.operation.c_str()) != 0;
    t->SetDataLength(bypassed ? bypass.dataLength : static_cast<int>(e.record->GetDataLength()));
    t->SetAddressLength(bypassed ? 0 : static_cast<int>(e.record->GetAddressLength()));
    // Bit by bit from the texts: an instruction of any length keeps its bits.
    jtagShiftBitStream instruction = StreamOfText(bypass.instruction, bypass.instructionLength);
    jtagShiftBitStream data = StreamOfText(bypass.data, bypass.dataLength);
    t->SetBypassInstruction(instruction);
    t->SetBypassData(data);
    t->SetOperationGoup(e.operationGroup);
    t->SetSelectedOperation(e.record == nullptr ? "Bypass" : e.operation.c_str());
    const char* kept = device->GetTurboSVPFile();
    if (!Empty(kept) && ::access(kept, R_OK) == 0)
        return LoadReader(context, *t, kept, e.failure);
    if (e.record == nullptr) {
        if (!WriteBypassOnlyAlgorithm(e.algorithmPath, e.writeError)) {
            DisplayMessage(context, e.failure);
            return -1;
        }
    } else if (const int rc = ComposeTurboAlgorithm(context, e, instruction, data); rc < 0) {
        DisplayMessage(context, e.failure);
        return rc;
    }
    device->SetTurboSVPFile(e.algorithmPath.c_str());
    return LoadReader(context, *t, e.algorithmPath, e.failure);
}

int OperationSelect(int mask)
{
    if (mask == 1)
        return 0;
    if (mask == 2 || mask == 3)
        return 1;
    if ((mask >= 4 && mask <= 7) || mask == 11)
        return 2;
    if (mask >= 8 && mask <= 30)
        return 3;
    if (mask >= 31 && mask <= 46)
        return 4;
    if (mask >= 47 && mask <= 78)
        return 5;
    if (mask >= 79 && mask <= 142)
        return 6;
    return 0;
}

int GeneratedOperationSelect(int mask)
{
    if (mask >= 4 && mask <= 30)
        return 2;
    return OperationSelect(mask);
}

} // namespace svfgen
