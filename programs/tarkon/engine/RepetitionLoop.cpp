#include <cstdio>
#include <string>

#include "algorithm/SvpReader.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace {

constexpr const char* kHeaderTrailerFailed = "\r\n\tFailed to get header and trailer information.\r\n";
constexpr const char* kWriteFailed = "\r\n\tFailed to write algorithm file.\r\n";

std::string Text(const char* text)
{
    return text ? text : "";
}

bool Is(const char* text, const char* value)
{
    return text != nullptr && std::string(text) == value;
}

bool EqualNoCase(const std::string& a, const char* b)
{
    return svfgen::EqualNoCase(a.c_str(), b);
}

// What a step of a later stage of the engine would do for this operation,
// when the device's operation or options ask for it; empty: nothing.
std::string UnservedStep(const engine::RunState& run, const engine::Repetition& rep, bool fuseData)
{
    const char* op = rep.operation.c_str();
    const std::string access = Text(rep.device->GetDeviceOption()->GetAccessMode());
    if (IsProgramTAGInst(op) != 0 && fuseData)
        return "the TAG memory field check";
    if (IsProgramInst(op) != 0 || IsRefreshInst(op) != 0) {
        const bool narv = rep.record != nullptr && IsNarvFamily(rep.record->GetFamily()) != 0;
        if (access == "SERIAL" || run.progConnected || (!narv && run.doneConnected))
            return "the configuration pin checks";
    }
    const int control = IsControlRegisterInst(op);
    if (control == 1 || control == 2)
        return "the control register edit";
    if (EqualNoCase(rep.operation, "Security Program Feature Bits") ||
        EqualNoCase(rep.operation, "Security Program Feature Bits with Flash Protect"))
        return "the feature bits edit";
    if (rep.operation == "Program Manufacturing Register")
        return "the manufacturing register edit";
    if (IsReadInst(op) == 17)
        return "the CONFIG register edit";
    if (IsReadInst(op) == 13)
        return "the TAG memory edit";
    if (IsProgramInst(op) == 11)
        return "programming with static EBR";
    if (IsProgramInst(op) == 12)
        return "the user flash from a PROM file";
    return "";
}

} // namespace

bool ChainEngine::AbortRequested(int repetition)
{
    (void)repetition;
    const bool escape = m_view.IsEscapePressed();
    if (!escape && !m_context.g_bUserAbort.load())
        return false;
    StopProgress();
    m_context.g_bUserAbort = false;
    DisplayMessage(m_context, "\r\nProcess aborted by user.\r\n");
    ElapsedTime();
    // An aborted run did not do what it was asked: it ends unsuccessful.
    g_nRunStatus = engine::kRunWithErrors;
    return true;
}

bool ChainEngine::RunRepetitions(int chainIndex, int deviceIndex, int& result)
{
    XcfChain* chain = m_view.m_pProject->GetChain(chainIndex);
    XcfChainDev* device = chain->GetDevice(deviceIndex);
    const int total = m_run.repetitions;
    int failure = 0;
    for (int counter = 0; counter < total; ++counter) {
        const std::string status = "Processing number " + std::to_string(counter + 1) + " of " +
                                   std::to_string(total) + " times" +
                                   (total == 1 ? "...Please wait" : "...Please wait (Abort to Stop)");
        m_run.repetitionNumber = counter + 1;
        if (result < 0 && m_run.repetitionNumber > 1)
            DisplayMessage(m_context, "Failed at cycles = " + std::to_string(m_run.repetitionNumber) + "\r\n");
        if (AbortRequested(counter))
            return false;
        ShowProgress(status);
        if (counter >= 1) {
            DisplayMessage(m_context, "\r\nDevice" + std::to_string(device->GetPos()) + " " +
                                          Text(device->GetName()) + ": " + Text(device->GetOperation()) + "\r\n");
        }
        engine::Repetition rep;
        rep.chainIndex = chainIndex;
        rep.deviceIndex = deviceIndex;
        rep.chain = chain;
        rep.device = device;
        rep.jtagChain = Is(chain->GetComm(), "QOR") ? 0 : 1;
        rep.result = result;
        const engine::Flow flow = RunRepetition(rep);
        result = rep.result;
        if (result < 0)
            failure = result;
        if (flow == engine::Flow::kEndDevice)
            break;
    }
    // One failed repetition fails the device, whatever the later ones gave.
    if (failure < 0 && result >= 0)
        result = failure;
    return true;
}

// The steps of one repetition in their order; the device result closes a
// repetition that did not end its device.
engine::Flow ChainEngine::RunRepetition(engine::Repetition& rep)
{
    if (PrepareRepetition(rep) == engine::Flow::kEndDevice)
        return engine::Flow::kEndDevice;
    if (UnservedSteps(rep) == engine::Flow::kEndDevice)
        return engine::Flow::kEndDevice;
    CdrFlagAndDebugTrace(rep);
    if (SecurityKeyStep(rep.device, rep.operation) == engine::kEndDevice)
        return EndDevice(rep, "", engine::kFailed);
    if (OperationSteps(rep) == engine::Flow::kEndDevice)
        return engine::Flow::kEndDevice;
    DeviceResult(rep.chainIndex, rep.deviceIndex, rep.result, rep.operation);
    return engine::Flow::kGoOn;
}

engine::Flow ChainEngine::PrepareRepetition(engine::Repetition& rep)
{
    if (DeviceRecord(rep) == engine::Flow::kEndDevice)
        return engine::Flow::kEndDevice;
    if (AlgorithmFile(rep) == engine::Flow::kEndDevice)
        return engine::Flow::kEndDevice;
    return DataFileStep(rep);
}

// Marks the device "FAIL" after text (none: already written) and ends it
// with a failing result; a result that is already negative stays.
engine::Flow ChainEngine::EndDevice(engine::Repetition& rep, const std::string& text, int result)
{
    if (!text.empty())
        DisplayMessage(m_context, text);
    Mark(StatusRow(rep.chainIndex, rep.deviceIndex), "FAIL", chainview::kImageFail);
    rep.result = result < 0 ? result : engine::kFailed;
    return engine::Flow::kEndDevice;
}

engine::Flow ChainEngine::DeviceRecord(engine::Repetition& rep)
{
    DeviceList* list = m_context.g_pDeviceList.get();
    rep.record = list ? list->GetDeviceWithCodeName(rep.device->GetName()) : nullptr;
    if (rep.record == nullptr) {
        return EndDevice(rep, "\r\n\tDevice " + Text(rep.device->GetName()) + " is not in the device database.\r\n",
                         engine::kFailed);
    }
    DeviceInfo* record = rep.record;
    record->SetAddressLength(record->GetBackupAddressLength());
    record->SetDataLength(record->GetBackupDataLength());
    record->SetFuseNumber(record->GetBackupFuseNumber());
    if (rep.device->GetFuseNumber() > 0)
        record->SetFuseNumber(rep.device->GetFuseNumber());
    if (rep.device->GetAddressLength() > 0)
        record->SetAddressLength(rep.device->GetAddressLength());
    if (rep.device->GetDataLength() > 0)
        record->SetDataLength(rep.device->GetDataLength());
    return engine::Flow::kGoOn;
}

engine::Flow ChainEngine::AlgorithmFile(engine::Repetition& rep)
{
    std::string name = svfgen::DeviceFileStem(rep.device, rep.record) + std::to_string(rep.deviceIndex) + ".svp";
    std::erase(name, '/');
    const std::string& folder = chainview::PrivateTempFolder();
    rep.algorithmFile = (folder.empty() ? m_context.g_strWorkingDir : folder) + "/" + name;
    const char* recorded = rep.device->GetSVPFile();
    if (recorded != nullptr && *recorded != '\0' && IsFileReadable(recorded)) {
        rep.algorithmFile = recorded;
        return engine::Flow::kGoOn;
    }
    return ComposeAlgorithmFile(rep);
}

engine::Flow ChainEngine::ComposeAlgorithmFile(engine::Repetition& rep)
{
    engine::HeaderTrailer frame;
    if (BuildHeaderTrailer(m_view.m_pProject, rep.chainIndex, rep.deviceIndex, frame) == 0)
        return EndDevice(rep, kHeaderTrailerFailed, engine::kFailed);
    const bool qorTemplate = Is(rep.record->GetComm(), "DUAL") && Is(rep.chain->GetComm(), "QOR");
    const std::string templateName = Text(qorTemplate ? rep.record->GetZEVAlgTemplate() : rep.record->GetAlgTemplate());
    const std::string templatePath = svfgen::FindTemplate(m_context, templateName);
    if (templatePath.empty())
        return EndDevice(rep, "\r\n\tFailed to read algorithm file: " + templateName + "\r\n", engine::kFailed);
    XcfDevOption* option = rep.device->GetDeviceOption();
    const std::string keyword = svfgen::BoundaryScanKeyword(rep.device, false, false);
    SvpReader composer;
    int rc = composer.InitSVPFile(rep.record, rep.algorithmFile.c_str(), m_view.m_strStartDir.c_str(), "WRITE",
                                  frame.hdrLength, frame.hdrPattern.c_str(), frame.hirLength, frame.hirPattern.c_str(),
                                  frame.tdrLength, frame.tdrPattern.c_str(), frame.tirLength, frame.tirPattern.c_str(),
                                  Text(rep.chain->GetComm()).c_str(), option->GetIOVector(), keyword.c_str(), nullptr,
                                  nullptr, option->GetIOVectorMask(), option->GetIOLVDS(), option->GetMDROption(),
                                  option->GetSecurityOption());
    if (rc < 0)
        return EndDevice(rep, kWriteFailed, rc);
    rc = composer.Write(templatePath.c_str());
    if (rc < 0) {
        std::remove(rep.algorithmFile.c_str());
        return EndDevice(rep, kWriteFailed, rc);
    }
    rep.device->SetSVPFile(rep.algorithmFile.c_str());
    return engine::Flow::kGoOn;
}

// Steps that this engine does not serve yet: a device whose operation or
// options ask for one is refused rather than run without it.
engine::Flow ChainEngine::UnservedSteps(engine::Repetition& rep)
{
    const std::string step = UnservedStep(m_run, rep, m_pFuseData != nullptr);
    if (step.empty())
        return engine::Flow::kGoOn;
    Refuse(StatusRow(rep.chainIndex, rep.deviceIndex),
           "\r\n\t" + rep.operation + ": " + step + " is not available.\r\n");
    rep.result = engine::kCannotServe;
    return engine::Flow::kEndDevice;
}

// For every operation: the hint of clock-data-recovery families for the
// next algorithm run, and the cable engine's debug trace.
void ChainEngine::CdrFlagAndDebugTrace(const engine::Repetition& rep)
{
    DeviceList* list = m_context.g_pDeviceList.get();
    const FamilyList* family = list ? list->GetFamily(rep.device->GetFamily()) : nullptr;
    if (family != nullptr && family->IsCDRFixed())
        m_run.cdrFixed = true;
    const bool debug = rep.device->GetDeviceOption()->IsDebugMode() != 0;
    fnSetDebugMode(debug);
    fnSetDebugFileName("");
    if (!debug)
        std::remove((m_context.g_strWorkingDir + "/$Debug$.txt").c_str());
}
