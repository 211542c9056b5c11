/*
 * Turns a chain device into an entry of the processor's turbo chain. AddTurboDevice sets the
 * lengths, bypass bits and operation, then settles which algorithm file to load: one the device
 * already names, a bypass-only one, or one composed from the record's template. LoadReader loads
 * that file and words the failure. TurboAlgorithmLacks makes much the same choice with a scratch
 * device, to learn beforehand whether the operation is missing. The select functions turn the
 * chain's combined index mask into an operation group.
 */
#include <unistd.h>

#include <cstring>
#include <string>

#include "algorithm/SvpReader.h"
#include "algorithm/runner/SvpRunner.h"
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

// Needs a record, which both callers check first. A negative result means no usable file: either
// the template was not found, which is logged here, or the composer failed and its code is passed
// on.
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
    // The composer's reason is copied out before the unfinished file is removed, so that the
    // caller can name the cause. A null writeError means nobody asked for it.
    if (rc < 0 && e.writeError != nullptr)
        *e.writeError = composer.GetWriteError();
    if (rc < 0)
        RemoveFile(e.algorithmPath);
    return rc;
}

// Names are compared exactly, case included. A null operation is reported as not listed without
// touching the list.
bool Lists(const SvpReader& reader, int group, const char* operation)
{
    for (int k = 0; operation != nullptr && k < reader.GetNumberOfOperations(group); ++k) {
        const char* listed = reader.GetOperationName(group, k);
        if (listed != nullptr && std::strcmp(listed, operation) == 0)
            return true;
    }
    return false;
}

// Any non-negative reader result becomes 0. On failure e.failure is the last text logged,
// whichever of the two explanations comes before it.
int LoadReader(tarkon::ShellContext& context, SVPTurboDevice& t, const std::string& file, const TurboEntry& e)
{
    const int rc = t.InitSvpReader(context.g_strStartDir.c_str(), file.c_str());
    if (rc >= 0)
        return 0;
    // The reader is loaded and only the operation is missing from its
    // list: the user's chain asks for something its family's turbo
    // algorithm cannot do, which the processor's text would not say.
    if (e.refuseUnlisted && rc == SvpRunner::kErrNoOperation && t.GetSvpReader() != nullptr &&
        !Lists(*t.GetSvpReader(), t.GetOperationGoup(), t.GetSelectedOperation())) {
        ReportTurboCannotRun(context, *e.device, Str(t.GetSelectedOperation()));
        DisplayMessage(context, e.failure);
        return rc;
    }
    ReportProcessorErrors(context, t.GetErrorHandler());
    DisplayMessage(context, e.failure);
    return rc;
}

} // namespace

// The new entry joins turbo before its algorithm is known to load. After a negative result turbo
// therefore holds an unfinished device and must not be run; BuildTurboChainSVF drops the whole
// project in that case.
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
    // The null test has to come first, because the two length lines below read the record whenever
    // bypassed is false.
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
    // A readable file named by the device wins over composing. Clearing that name, as
    // BuildTurboFlashChainSVF does, is how a caller forces a new algorithm.
    const char* kept = device->GetTurboSVPFile();
    if (!Empty(kept) && ::access(kept, R_OK) == 0)
        return LoadReader(context, *t, kept, e);
    if (e.record == nullptr) {
        if (!WriteBypassOnlyAlgorithm(e.algorithmPath, e.writeError)) {
            DisplayMessage(context, e.failure);
            return -1;
        }
    } else if (const int rc = ComposeTurboAlgorithm(context, e, instruction, data); rc < 0) {
        DisplayMessage(context, e.failure);
        return rc;
    }
    // The name is stored only once the file has been made, so a failed composition leaves no name
    // of a removed file behind.
    device->SetTurboSVPFile(e.algorithmPath.c_str());
    return LoadReader(context, *t, e.algorithmPath, e);
}

// True means the algorithm was loaded and does not list the operation. False covers everything
// else, including cases that could not be examined, so it is no promise that the run will succeed.
// A file composed here stays at e.algorithmPath, but the device is not told of it.
bool TurboAlgorithmLacks(tarkon::ShellContext& context, const TurboEntry& e)
{
    if (e.record == nullptr || IsBypassInst(e.operation.c_str()) != 0)
        return false;
    // Silent: a chain it cannot tell of is reported by the run itself.
    DeviceBypass bypass;
    if (!ChainDeviceBypass(context, *e.chain, *e.device, e.device->GetPos(), bypass, false))
        return false;
    const char* kept = e.device->GetTurboSVPFile();
    std::string file = !Empty(kept) && ::access(kept, R_OK) == 0 ? std::string(kept) : std::string();
    if (file.empty()) {
        // A missing template is the assembly's own failure, with its words.
        const std::string name =
            Empty(e.record->GetTurboAlgTemplate()) ? "NOOP.svp" : e.record->GetTurboAlgTemplate();
        if (FindTemplate(context, name).empty())
            return false;
        jtagShiftBitStream instruction = StreamOfText(bypass.instruction, bypass.instructionLength);
        jtagShiftBitStream data = StreamOfText(bypass.data, bypass.dataLength);
        if (ComposeTurboAlgorithm(context, e, instruction, data) < 0)
            return false;
        file = e.algorithmPath;
    }
    // A scratch device with just the group and the operation is enough for the reader's check, and
    // the real turbo chain stays untouched.
    SVPTurboDevice t;
    t.SetOperationGoup(e.operationGroup);
    t.SetSelectedOperation(e.operation.c_str());
    return t.InitSvpReader(context.g_strStartDir.c_str(), file.c_str()) == SvpRunner::kErrNoOperation &&
           t.GetSvpReader() != nullptr && !Lists(*t.GetSvpReader(), e.operationGroup, e.operation.c_str());
}

void ReportTurboCannotRun(tarkon::ShellContext& context, const XcfChainDev& device, const std::string& operation)
{
    DisplayMessage(context, "\r\nDevice" + std::to_string(device.GetPos()) + " " + Str(device.GetName()) + ": " +
                                operation + ": " + kTurboCannotRun + "\r\n");
}

// The tests run in order, and the order matters for 11: it belongs to group 2 although it lies
// inside the 8 to 30 range tested next. So 10 gives 3, 11 gives 2 and 12 gives 3. Values outside
// the ranges, such as 0 or 255, give 0.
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

// Joins 4 to 30 into group 2, so a mask of 8 gives 2 here and 3 in OperationSelect; other masks
// agree. Group 3 thus never comes from this function, and BuildTurboProject sets it itself for
// flash operations in Rev C and Rev D files.
int GeneratedOperationSelect(int mask)
{
    if (mask >= 4 && mask <= 30)
        return 2;
    return OperationSelect(mask);
}

} // namespace svfgen
