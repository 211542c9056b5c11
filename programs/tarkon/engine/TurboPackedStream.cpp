// The turbo download of a ZEV chain: the chain's JEDEC files packed into one
// stream by the stream packer and played by the TKE player in the older
// protocol.

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/FileDoor.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "converters/qord2i/qorD2i.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/Stopwatch.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"
#include "tkprocessor/TKProcessor.h"

using engine::Text;

namespace {

constexpr int kStreamFileError = -70;
constexpr const char* kOperationFailed = "\r\nTurbo Operation Failed.\r\n";

// The stream file's last-write time; false when it cannot be read.
bool LastWrite(const std::string& path, long long& time)
{
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(path, ec);
    time = ec ? 0 : static_cast<long long>(written.time_since_epoch().count());
    return !ec;
}

// Operations the packed stream cannot carry.
bool LeftOutOfTheStream(XcfChainDev* device)
{
    const char* op = device->GetOperation();
    return IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) || IsDisplayIDInst(op) ||
           IsDisplayUSERCODEInst(op) || IsReadDONEInst(op) || IsReadInst(op) || IsProgramDONEInst(op) ||
           IsEraseDONEInst(op) || IsBypassInst(op) || IsReadandSaveInst(op) || IsControlRegisterInst(op) ||
           IsSecurityInst(op) || IsProtectInst(op) || IsBypassDevice(device, 5) ||
           IsVorpelFamily(device->GetFamily());
}

// The file's signature is the USERCODE already (the data file check takes
// it from the file): no copy is needed.
bool HoldsUsercode(const std::string& file, DeviceInfo* record, const std::string& usercode)
{
    std::string held;
    if (record == nullptr || ReadUESInfo(file.c_str(), record, 0, held) < 0)
        return false;
    const auto upper = [](std::string t) {
        for (char& c : t)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return t;
    };
    return upper(held) == upper(usercode);
}

std::string StreamPath(const std::string& workingDir)
{
    return chainview::PrivateRunFile("ISTREAM.tke", workingDir);
}

} // namespace

void ChainEngine::DropPackedStream()
{
    engine::RemoveFile(StreamPath(m_context.g_strWorkingDir));
    m_turbo.packedStamp.clear();
    m_turbo.packedKept = false;
}

// The devices the stream cannot serve become "Bypass"; a changed data file
// of a kept device is checked again (and the stream built anew).
int ChainEngine::ClassifyZevChain(XcfChain* chain)
{
    for (int i = 0; i < chain->GetDeviceCount(); ++i) {
        XcfChainDev* device = engine::StandingDevice(chain->GetDevice(i));
        if (LeftOutOfTheStream(device)) {
            device->SetOperation("Bypass");
            continue;
        }
        const char* op = device->GetOperation();
        if (IsEraseOnlyInst(op) || IsRefreshInst(op) || Text(device->GetFile()).empty())
            continue;
        if (const int rc = RecheckChangedDataFile(device); rc != 0) {
            DropPackedStream();
            return rc;
        }
    }
    return 0;
}

int ChainEngine::TurboDownloadZevChain(XcfProject* project, XcfChain* chain)
{
    if (const int rc = ClassifyZevChain(chain); rc != 0)
        return rc;
    DisplayMessage(m_context, "\r\nTurbo Download Operation: Start\r\n");
    const std::string stream = StreamPath(m_context.g_strWorkingDir);
    // A kept stream plays only on the chain it was built from, every data
    // file as it was, and only while nothing rewrote the stream file.
    const std::string stamp = TurboStamp(chain);
    long long written = 0;
    if (m_turbo.packedKept && LastWrite(stream, written) && written == m_turbo.packedBuildTime &&
        stamp == m_turbo.packedStamp)
        return PlayPackedStream(project, false);
    DropPackedStream();
    std::vector<std::string> copies;
    const int rc = BuildPackedStream(chain, copies);
    for (const std::string& copy : copies)
        engine::RemoveFile(copy);
    if (rc != 0)
        return rc;
    m_turbo.packedStamp = stamp;
    m_turbo.packedKept = true;
    return PlayPackedStream(project, true);
}

int ChainEngine::BuildPackedStream(XcfChain* chain, std::vector<std::string>& copies)
{
    DisplayMessage(m_context, "\r\nTurbo Download Build qorSTREAM: Start\r\n");
    std::string list = chainview::PrivateRunFile("STREAM.qor", m_context.g_strWorkingDir);
    std::string stream = StreamPath(m_context.g_strWorkingDir);
    std::FILE* out = bkit::OpenForWriting(list, "w", {});
    if (out == nullptr) {
        DisplayMessage(m_context, "Cannot Open File to Write\r\n");
        return kStreamFileError;
    }
    DeviceList* database = m_context.g_pDeviceList.get();
    for (int i = 0; i < chain->GetDeviceCount(); ++i) {
        XcfChainDev* device = engine::StandingDevice(chain->GetDevice(i));
        const char* op = device->GetOperation();
        DisplayMessage(m_context, "\r\nDevice" + std::to_string(device->GetPos()) + " " + Text(device->GetName()) +
                                      ": " + Text(op) + "\r\n");
        std::string file = Text(device->GetFile());
        const XcfDevOption* option = device->GetDeviceOption();
        std::string usercode = Text(option->GetUSERCODE());
        if (usercode.find("0x") != std::string::npos)
            usercode.erase(0, 2);
        DeviceInfo* record = database ? database->GetDeviceWithCodeName(device->GetName()) : nullptr;
        if ((IsProgramInst(op) || IsProgramSecureInst(op) || IsVerifyOnlyInst(op)) && !usercode.empty() &&
            option->IsOverrideUES() == 0 && !HoldsUsercode(file, record, usercode)) {
            // The USERCODE goes into a copy: the user's JEDEC file is never
            // rewritten, and a copy that cannot be made fails the build.
            const std::string copy =
                chainview::PrivateRunFile("ues" + std::to_string(i) + ".jed", m_context.g_strWorkingDir);
            copies.push_back(copy);
            if (record == nullptr || WriteUESInfo(file.c_str(), copy.c_str(), record, 0, usercode.c_str(), nullptr) < 0) {
                DisplayMessage(m_context, "\r\n\tFailed to update UES pattern.\r\n");
                std::fclose(out);
                engine::RemoveFile(list);
                return engine::kFailed;
            }
            file = copy;
        }
        std::fprintf(out, "%s  %s    %s\n", Text(device->GetName()).c_str(), PackerKeyword(op), file.c_str());
    }
    const bool written = std::fflush(out) == 0;
    if (std::fclose(out) != 0 || !written) {
        DisplayMessage(m_context, "Cannot Open File to Write\r\n");
        engine::RemoveFile(list);
        return kStreamFileError;
    }
    int lastSegment = 0, erasePulse = 0, programPulse = 0, lastDevice = 0, headerSegments = 0;
    unsigned longestSegment = 0;
    int rc = pack_jedec_files(list.data(), &lastSegment, &erasePulse, &programPulse, &lastDevice, &longestSegment,
                              &headerSegments);
    if (rc != 0) {
        char text[256] = {};
        error_handler(rc, text);
        DisplayMessage(m_context, std::string("\nFailed in Generating the qorSTREAM Due To:\n ") + text + " (" + list +
                                      ")\n");
        engine::RemoveFile(list);
        return rc;
    }
    DisplayMessage(m_context, "\r\n\tqorSTREAM Generated.\r\n");
    rc = qorbinary(list.data(), stream.data(), lastSegment, erasePulse, programPulse, lastDevice, longestSegment,
                   headerSegments, 1);
    engine::RemoveFile(list);
    if (rc != 0) {
        DisplayMessage(m_context, "\r\nFailed in Generating qorSTREAM\r\n");
        engine::RemoveFile(stream);
        return rc;
    }
    if (!LastWrite(stream, m_turbo.packedBuildTime)) {
        DisplayMessage(m_context, kOperationFailed);
        DropPackedStream();
        return kStreamFileError;
    }
    DisplayMessage(m_context, "\r\nTurbo Download Build qorSTREAM: Successful.\r\n");
    return 0;
}

// The stream played as often as the repetitions ask. A failed play fails
// the download (the later plays still run) and drops the stream; the stop
// count of failures ends it with -11.
int ChainEngine::PlayPackedStream(XcfProject* project, bool built)
{
    const std::string stream = StreamPath(m_context.g_strWorkingDir);
    const int total = m_view.m_nRepeatCount;
    int failures = 0;
    int result = 0;
    for (int i = 1; i <= total; ++i) {
        if (m_view.IsEscapePressed() || m_context.g_bUserAbort.load()) {
            ReportAbort();
            return engine::kRunWithErrors;
        }
        ShowProgress("Processing number " + std::to_string(i) + " of " + std::to_string(total) + " times" +
                         (total == 1 ? "...Please wait" : "...Please wait (Abort to Stop)"),
                     "Turbo download");
        DisplayMessage(m_context, "\r\n\tProcessing ZEV Chain\r\n");
        const int check = Check_Operating_System(static_cast<short>(m_view.m_wPortStatusAddress),
                                                 static_cast<short>(m_view.m_wPortAddress),
                                                 m_view.m_strCableType.c_str(), m_cableRun.m_nKeyAttach);
        if (check != 0) {
            DisplayMessage(m_context, built ? "\r\nTurbo Process Failed.ErrorCode " + std::to_string(check) + "\r\n"
                                            : std::string(kOperationFailed));
            DropPackedStream();
            StopProgress();
            return check < 0 ? check : engine::kRunWithErrors;
        }
        int played = 0;
        {
            CStopwatchScope scope(m_context.g_TimerRegistry.GetOrCreateTimer("Executed"));
            played = Tarkon(stream.c_str(), 0, nullptr, m_context.g_strLogFileName.c_str(),
                            m_run.continueOnError ? 1 : 0, project->GetChainCount() == 2 ? 1 : 0,
                            &m_run.cableErrorCode, m_run.tckDelay, tkedecode::Tke10Layout::kQorBinary, ISP_PROTOCOL);
        }
        const double elapsed = m_context.g_TimerRegistry.GetTimer("Executed")->GetTotalTime();
        WriteLogMessage(m_context, "\tExecution time: " + m_context.g_TimerRegistry.FormatTime(elapsed) + "\r\n\r\n");
        m_context.g_TimerRegistry.Clear();
        if (played != kTkePlayed) {
            DisplayMessage(m_context, kOperationFailed);
            result = engine::kRunWithErrors;
            if (++failures >= m_run.stopOnErrorNumber)
                break;
            continue;
        }
        m_turbo.streamPlayed = true;
    }
    // A stream that failed is built again by the next download.
    if (failures > 0)
        DropPackedStream();
    StopProgress();
    return result;
}
