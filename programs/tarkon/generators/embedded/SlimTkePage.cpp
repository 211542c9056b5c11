#include "programs/tarkon/generators/embedded/SlimTkePage.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "algorithm/SvpPort.h"
#include "algorithm/SvpReader.h"
#include "algorithm/runner/SvpRunner.h"
#include "algorithm/runner/TurboProject.h"
#include "base/BCString.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfCodec.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"
#include "platform/filewriter/AtomicFile.h"
#include "platform/filewriter/AtomicFileSet.h"
#include "programs/tarkon/generators/embedded/CArrayWriter.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/DevicePrep.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/EmbeddedChainRules.h"
#include "rules/OperationRules.h"

using svfgen::Empty;
using svfgen::Equal;
using svfgen::Str;

namespace tarkon::embedded {
namespace {

const char* const kFailedBox = "Build Slim TKE File Operation Failed.\n";
const char* const kFailedLog = "\r\n\t\tBuild Slim TKE File Operation Failed.\r\n";
const char* const kTurboFailed = "\r\nBuild Turbo Slim TKE File: Unsuccessful.";

std::string CutExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

bool ReadBytes(const std::string& path, std::vector<unsigned char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// One complete 7-bit group number at `at` (advanced past it); false at the
// end of the bytes.
bool SkipVarNumber(const std::vector<unsigned char>& bytes, std::size_t& at)
{
    while (at < bytes.size()) {
        if ((bytes[at++] & 0x80) == 0)
            return true;
    }
    return false;
}

// The devices a turbo run treats as themselves: a flash programmer with a
// loader stands for its loader's CPLD device.
XcfChainDev* TurboMember(XcfChainDev* device)
{
    if (device != nullptr && IsFlashProgrammerDevice(device) && device->GetFPGALoader() != nullptr &&
        device->GetFPGALoader()->GetCPLDDeviceInfo() != nullptr) {
        XcfChainDev* cpld = device->GetFPGALoader()->GetCPLDDeviceInfo();
        cpld->SetPos(device->GetPos());
        return cpld;
    }
    return device;
}

// What a Slim TKE turbo stream cannot run: the device goes to bypass.
bool RefusedInTurbo(const XcfChainDev* device, const std::string& operation)
{
    const char* op = operation.c_str();
    return IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) || IsDisplayIDInst(op) ||
           IsDisplayUSERCODEInst(op) || IsReadDONEInst(op) || IsReadInst(op) || IsReadandSaveInst(op) ||
           IsSecurityInst(op) != 0 || IsProtectInst(op) != 0 || svfgen::EqualNoCase(op, "Process SVF") ||
           svfgen::EqualNoCase(device->GetName(), "JTAG-STAPL") || operation == "FLASH Recovery";
}

bool RefusedAccessMode(const XcfChainDev* device)
{
    const std::string mode = Str(device->GetDeviceOption()->GetAccessMode());
    return mode == "SECURITY" || mode == "SECKEYS" || mode == "SECPRODUCT" ||
           mode == "Slave SPI Interface Programming" || mode == "I2C Interface Programming";
}

} // namespace

const std::vector<std::string>& SlimTkeVersions()
{
    static const std::vector<std::string> versions = {"Slim TKE V1.3", "Slim TKE V1.2", "Slim TKE V1.1"};
    return versions;
}

std::string SlimVersionHeader(const std::string& version)
{
    if (version == "Slim TKE V1.1")
        return "_STKE1.1";
    if (version == "Slim TKE V1.2")
        return "_STKE1.2";
    return "_STKE1.3";
}

std::string ProposedAlgoFile(const std::string& chainFile)
{
    return CutExtension(chainFile) + "_ALGO.TKE";
}

std::string ProposedDataFile(const std::string& chainFile)
{
    return CutExtension(chainFile) + "_DATA.TKE";
}

std::string SwitchHexExtension(const std::string& text, bool ticked)
{
    if (ticked) {
        if (text.size() <= 3)
            return text;
        return (text[text.size() - 4] == '.' ? text.substr(0, text.size() - 4) : text) + ".C";
    }
    if (text.size() <= 1)
        return text;
    return (text[text.size() - 2] == '.' ? text.substr(0, text.size() - 2) : text) + ".TKE";
}

std::string ProgrammingModeLabel(const XcfProject& project)
{
    return std::string("Programming Mode: ") +
           (svfgen::EqualNoCase(project.GetOptions()->GetProgramMode(), "turbo") ? "Turbo" : "Sequential");
}

std::string SequentialStatusLabel(const XcfProject& project)
{
    return std::string("Sequential Enable and Disable Status: ") +
           (project.GetOptions()->GetSequentialEnableDisable() ? "On" : "Off");
}

SlimTkeForm InitialSlimForm(const std::string& chainFile, bool needsData)
{
    SlimTkeForm form;
    form.version = SlimTkeVersions().front();
    form.algoFile = ProposedAlgoFile(chainFile);
    form.dataFile = needsData ? ProposedDataFile(chainFile) : "";
    form.compress = needsData;
    return form;
}

SlimControls EnabledSlimControls(const SlimTkeForm& form, bool needsData)
{
    SlimControls c;
    c.algoFile = !form.disableAlgo;
    c.dataFile = needsData && !form.disableData;
    c.compress = needsData && !form.disableData;
    c.disableData = needsData;
    return c;
}

std::string RunVersion(const std::string& version)
{
    return version.empty() ? "Slim TKE V1.3" : version;
}

CGenerateSlimTKE1Page::CGenerateSlimTKE1Page(tarkon::ShellContext& context) : CGenerateSVFDlg(context)
{
    m_buildKind = "Slim TKE";
    m_pelmorSelectsNone = true;
    // The slim loader converts every bitstream and adds no USERCODE field of
    // its own.
    m_dataPolicy.configBitstreams = false;
    m_dataPolicy.jedecExtras = false;
}

// Frees the project (and the algorithm files it names) and the private
// folder with every temporary in it.
CGenerateSlimTKE1Page::~CGenerateSlimTKE1Page()
{
    DeleteTempFiles();
}

void CGenerateSlimTKE1Page::SetSourceFile(const char* path, bool reload)
{
    m_strSourceFile = path != nullptr ? path : "";
    if (reload)
        LoadProject();
}

bool CGenerateSlimTKE1Page::LoadProject()
{
    if (m_strSourceFile.empty())
        return false;
    DeleteTempFiles();
    XcfCodec codec;
    codec.SetWorkingDir(m_context.g_strWorkingDir.c_str());
    bool ok = codec.InitXCFFile(m_strSourceFile.c_str(), m_context.g_strStartDir.c_str(), "READ") >= 0;
    if (ok) {
        codec.UseDOM(0);
        ok = codec.Read() >= 0 && codec.GetXCF() != nullptr;
        codec.CloseFile();
    }
    if (!ok) {
        DisplayMessageBox(m_context, "XCF source file is not valid or cannot be found.");
        DisplayMessage(m_context, "XCF source file is not valid or cannot be found.\r\n");
        return false;
    }
    UseProject(codec.GetXCF());
    return true;
}

void CGenerateSlimTKE1Page::UseProject(XcfProject* project)
{
    m_strXcfFile = m_strSourceFile;
    if (!SetProject(project))
        return;
    if (const XcfChain* chain = m_pProject->GetChain(0)) {
        for (int i = 0; i < chain->GetDeviceCount(); ++i) {
            if (chain->GetDevice(i) != nullptr && NeedsDataFile(chain->GetDevice(i)->GetOperation())) {
                m_bDataFile = 1;
                break;
            }
        }
    }
}

bool CGenerateSlimTKE1Page::CheckChain(BCString& message) const
{
    if (!m_pProject)
        return true;
    static const DeviceList empty;
    const DeviceList& database = m_context.g_pDeviceList ? *m_context.g_pDeviceList : empty;
    return rules::CheckEmbeddedChain(*m_pProject, database, rules::SlimTkePageRules(), message);
}

bool CGenerateSlimTKE1Page::NeedsDataFile(const char* operation)
{
    return operation != nullptr && (IsProgramInst(operation) || IsVerifyOnlyInst(operation) ||
                                    IsVerifyUSERCODEInst(operation) || IsProgramSecureInst(operation));
}

void CGenerateSlimTKE1Page::Report(const std::string& text)
{
    DisplayMessage(m_context, text);
    DisplayMessageBox(m_context, text);
}

bool CGenerateSlimTKE1Page::CheckOutputFile(const std::string& path)
{
    if (path.empty())
        return false;
    if (svfgen::FileExists(path) &&
        !DisplayYesNoBox(m_context, "The file " + path + " already exists.  Overwrite the existing file?"))
        return false;
    // Only a trial: the file is replaced once the new one is complete.
    platform::AtomicFile trial;
    if (!trial.Open(path)) {
        DisplayMessageBox(m_context, "Cannot write to the file " + path + ".  Please select another location.");
        DisplayMessage(m_context, "Cannot write to the file " + path + ".  Please select another location.\r\n");
        return false;
    }
    trial.Discard();
    return true;
}

int CGenerateSlimTKE1Page::ConvertToCArray(const std::string& path, unsigned char algo)
{
    const std::string title = algo ? "Slim TKE Algo File." : "Slim TKE Data File.";
    return ConvertFileToCArray(path, algo ? "Algo" : "Data", CArrayComment(title, m_pProject.get()));
}

int CGenerateSlimTKE1Page::LoadDataFile(const std::string& path, DeviceInfo* device, int option, const char* package,
                                        XcfChainDev* chainDevice)
{
    return ReadDataFile(path, device, option, package, chainDevice);
}

void CGenerateSlimTKE1Page::WriteVarNumber(std::vector<unsigned char>& out, unsigned long value)
{
    while (value > 127) {
        out.push_back(static_cast<unsigned char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<unsigned char>(value));
}

int CGenerateSlimTKE1Page::Generate()
{
    Request request;
    request.version = m_strVersion;
    request.algo = m_strAlgoPath;
    request.data = m_bDataFile ? m_strDataPath : "";
    request.compress = m_bCompress != 0;
    request.hex = m_bHex != 0;
    return Run(request, false);
}

int CGenerateSlimTKE1Page::Generate(const SlimTkeForm& form)
{
    Request request;
    request.version = form.version;
    request.compress = m_bDataFile && form.compress;
    request.hex = form.hex;
    // The checks the window makes before anything is built.
    BCString refusal;
    if (!CheckChain(refusal)) {
        DisplayMessageBox(m_context, refusal.c_str());
        DisplayMessage(m_context, std::string(refusal.c_str()) + "\r\n");
        return 0;
    }
    m_strLastAlgoFile.clear();
    m_strLastDataFile.clear();
    m_nFileCount = 1;
    if (form.disableAlgo && (!m_bDataFile || form.disableData)) {
        Report("Please select a TKE file to generate.\r\n");
        return 0;
    }
    if (!form.disableAlgo) {
        request.algo = svfgen::Trim(form.algoFile);
        if (request.algo.empty()) {
            Report("Please select the algorithm filename.\r\n");
            return 0;
        }
    }
    if (m_bDataFile && !form.disableData) {
        request.data = svfgen::Trim(form.dataFile);
        if (request.data.empty()) {
            Report("Please select the data filename.\r\n");
            return 0;
        }
    }
    // Both names first: no answer about one file may replace what the build reads.
    if (svfgen::RefuseOutputs(m_context, {request.algo, request.data},
                              tarkon::GenerationInputs(m_strSourceFile, m_pProject.get())) ||
        svfgen::RefuseAlikePair(m_context, request.algo, request.data))
        return 0;
    for (const std::string* path : {&request.algo, &request.data})
        if (!path->empty() && !CheckOutputFile(*path))
            return 0;
    return Run(request, true);
}

int CGenerateSlimTKE1Page::Run(const Request& request, bool window)
{
    if (!window) {
        BCString refusal;
        if (!CheckChain(refusal)) {
            DisplayMessageBox(m_context, refusal.c_str());
            DisplayMessage(m_context, std::string(refusal.c_str()) + "\r\n");
            return 0;
        }
        m_strLastAlgoFile.clear();
        m_strLastDataFile.clear();
        m_nFileCount = 1;
    }
    if (request.algo == request.data) {
        Report("Cannot write both files to the same location.\r\n");
        return 0;
    }
    m_request = request;
    m_workAlgo = request.algo.empty() ? "" : TempPath("slim_algo.tke");
    m_workData = request.data.empty() ? "" : TempPath("slim_data.tke");
    HeldSuccess held(m_context);
    int rc = window && m_bTurboLabel ? BuildTurboChainSlimTKE(m_workAlgo, m_workData) : BuildSequentialChainSlimTKE();
    if (rc >= 0)
        rc = Finish(request);
    if (rc >= 0)
        held.Release();
    svfgen::RemoveFile(m_workAlgo);
    svfgen::RemoveFile(m_workData);
    // A stopped build's result is the stop, which the run reports.
    if (rc < 0 && tarkon::RunStopped())
        return 0;
    if (rc == -2)
        return 0; // the conversion's own report
    if (rc < 0) {
        std::string text = "Failed to generate the following file(s):\r\n\r\n";
        if (!request.algo.empty())
            text += request.algo + "\r\n";
        if (!request.data.empty())
            text += request.data + "\r\n";
        Report(text);
        return 0;
    }
    std::string text = "The following file(s) generated successfully:\r\n\r\n";
    if (!request.algo.empty()) {
        text += request.algo + "\r\n";
        m_strLastAlgoFile = request.algo;
    }
    if (!request.data.empty()) {
        text += request.data + "\r\n";
        m_strLastDataFile = request.data;
        if (!request.algo.empty())
            m_nFileCount = 2;
    }
    Report(text);
    return 1;
}

// Puts the built pair in place: the C forms first when asked for, then both
// files together. A failure, or a stop before they go, leaves the old
// targets as they were: -2 after a failed conversion
// (reported here), -1 otherwise.
int CGenerateSlimTKE1Page::Finish(const Request& request)
{
    if (tarkon::RunStopped())
        return -1;
    if (request.hex) {
        if ((!m_workAlgo.empty() && ConvertToCArray(m_workAlgo, 1) < 0) ||
            (!m_workData.empty() && ConvertToCArray(m_workData, 0) < 0)) {
            Report("Failed to convert TKE file to HEX.\r\n");
            return -2;
        }
    }
    platform::AtomicFileSet pair;
    auto stage = [&pair](const std::string& target, const std::string& work) {
        return target.empty() || (pair.Open(target) && pair.CopyFrom(work) && pair.FinishLast());
    };
    if (!stage(request.algo, m_workAlgo) || !stage(request.data, m_workData))
        return -1;
    return tarkon::PlaceRunOutputs([&pair] { return pair.Commit(); }) ? 0 : -1;
}

int CGenerateSlimTKE1Page::BuildFailed()
{
    if (!tarkon::RunStopped()) {
        DisplayMessageBox(m_context, kFailedBox);
        DisplayMessage(m_context, kFailedLog);
    }
    return -1;
}

int CGenerateSlimTKE1Page::RunDevice(const std::string& algorithmFile, const std::string& operation,
                                     const std::string& algoOut, const std::string& dataOut, const char* header,
                                     bool compress)
{
    // Without a file to write, the algorithm would drive nothing but the
    // engine's own state: it is not run.
    if (algoOut.empty() && dataOut.empty())
        return -1;
    SvpRunner runner;
    SvpPort port;
    runner.SetSvpPort(&port);
    int rc = runner.Initialize(m_context.g_strStartDir.c_str());
    if (rc >= 0)
        rc = LoadWithoutCable(runner, algorithmFile);
    if (rc >= 0) {
        runner.SetExternalSVPData(m_pSvpData.get());
        const XcfProjectOption* options = m_pProject->GetOptions();
        fnSetCurrentState(options->GetAvoidTLR() || Equal(options->GetStartTAP(), "RTI") ? IDLE : STATE_UNDEFINED);
        rc = runner.WriteSlimTKE(1, true, algoOut.empty() ? nullptr : algoOut.c_str(),
                                 dataOut.empty() ? nullptr : dataOut.c_str(), header, compress);
        if (rc >= 0) {
            runner.SetOperationGroupIndex(1);
            rc = runner.Execute(operation.c_str());
            runner.SetOperationGroupIndex(0);
            const int closed = runner.WriteSlimTKE(0, false, nullptr, nullptr, nullptr, false);
            if (rc >= 0 && closed < 0)
                rc = closed;
        }
    }
    if (rc < 0)
        ReportProcessorFailure(runner, "");
    return rc;
}

// The shared preparation of one device of chain 0: its algorithm file
// composed (or reused) and its fuse data and keys in place. The record's
// lengths are the database's again on every way out.
int CGenerateSlimTKE1Page::PrepareSlimDevice(int index, DevicePrep& prep)
{
    XcfChain* chain = m_pProject->GetChain(0);
    XcfChainDev* device = chain->GetDevice(index);
    prep.chain = chain;
    prep.chainIndex = 0;
    prep.deviceIndex = index;
    prep.device = device;
    prep.record = svfgen::FindRecord(m_context, device);
    prep.operation = Str(device->GetOperation());
    prep.dataFile = Str(device->GetFile());
    prep.sequential = true;
    prep.algorithmFile = TempPath(svfgen::DeviceFileStem(device, prep.record) + std::to_string(index) + ".svp");
    if (GetHeaderTrailerInfo(0, index, prep.frame) == 0)
        return BuildFailed();
    const int rc = PrepareDatabaseDevice(prep);
    RestoreRecord(prep.record);
    return rc;
}

int CGenerateSlimTKE1Page::BuildSingleSlimTKE(const std::string& /*dataFile*/, int position)
{
    if (!m_pProject || m_pProject->GetChain(0) == nullptr)
        return 0;
    XcfChain* chain = m_pProject->GetChain(0);
    const int index = position - 1;
    if (index < 0 || index >= chain->GetDeviceCount())
        return BuildFailed();
    XcfChainDev* device = chain->GetDevice(index);
    DisplayMessage(m_context, "\r\nBuild Single Slim TKE file: Start\r\n");
    if (IsFlashProgrammerDevice(device)) {
        DisplayMessageBox(m_context, "Slim TKE does not support SPI Flash programming.");
        DisplayMessage(m_context, "\r\nSlim TKE does not support SPI Flash programming.\r\n");
        return -1;
    }
    if (m_request.version == "Slim TKE V1.1" && IsFlashInst(device->GetOperation())) {
        DisplayMessageBox(m_context, "Slim TKE V1.1 does not support Flash instructions.");
        DisplayMessage(m_context, "\r\nSlim TKE V1.1 does not support Flash instructions.\r\n");
        return -1;
    }
    DisplayMessage(m_context, "\r\nDevice" + std::to_string(position) + " " + Str(device->GetName()) + ":" +
                                  Str(device->GetOperation()) + "\r\n");
    if (svfgen::FindRecord(m_context, device) == nullptr) {
        Report("\r\nDevice" + std::to_string(position) + " " + Str(device->GetName()) +
               ": the device is not in the device database.\r\n");
        return BuildFailed();
    }
    DevicePrep prep;
    int rc = PrepareSlimDevice(index, prep);
    if (rc < 0)
        return rc;
    const std::string header = SlimVersionHeader(m_request.version);
    rc = RunDevice(prep.algorithmFile, prep.operation, m_workAlgo, m_workData, header.c_str(), m_request.compress);
    RestoreRecord(prep.record);
    if (rc < 0)
        return BuildFailed();
    return rc;
}

int CGenerateSlimTKE1Page::BuildSequentialChainSlimTKE()
{
    if (!m_pProject || m_pProject->GetChain(0) == nullptr)
        return 0;
    XcfChain* chain = m_pProject->GetChain(0);
    const int count = chain->GetDeviceCount();
    if (count == 1)
        return BuildSingleSlimTKE(Str(chain->GetDevice(0)->GetFile()), 1);
    DisplayMessage(m_context, "\r\nBuild Sequential Chain Slim TKE file: Start\r\n");
    std::vector<SlimRecord> records(static_cast<std::size_t>(count));
    auto removeTemporaries = [&records] {
        for (const SlimRecord& r : records) {
            svfgen::RemoveFile(r.algoFile);
            svfgen::RemoveFile(r.dataFile);
        }
    };
    for (int i = 0; i < count; ++i) {
        // A stop ends the build between its devices.
        if (tarkon::RunStopped()) {
            removeTemporaries();
            return -1;
        }
        XcfChainDev* device = chain->GetDevice(i);
        const std::string line = "\r\nDevice" + std::to_string(device->GetPos()) + " " + Str(device->GetName()) + ":" +
                                 Str(device->GetOperation()) + "\r\n";
        if (IsFlashProgrammerDevice(device)) {
            removeTemporaries();
            DisplayMessageBox(m_context, "Slim TKE does not support SPI Flash programming.");
            DisplayMessage(m_context, "\r\nSlim TKE does not support SPI Flash programming.\r\n");
            return -1;
        }
        if (m_request.version == "Slim TKE V1.1" && IsFlashInst(device->GetOperation())) {
            removeTemporaries();
            DisplayMessageBox(m_context, "Slim TKE V1.1 does not support Flash instructions.");
            DisplayMessage(m_context, "\r\nSlim TKE V1.1 does not support Flash instructions.\r\n");
            return -1;
        }
        DeviceInfo* record = svfgen::FindRecord(m_context, device);
        const bool bypass = IsBypassInst(device->GetOperation()) != 0;
        if (record == nullptr) {
            if (bypass) {
                // A bypassed part the database does not know still counts
                // through its bypass settings.
                DisplayMessage(m_context, line);
                continue;
            }
            removeTemporaries();
            Report("\r\nDevice" + std::to_string(device->GetPos()) + " " + Str(device->GetName()) +
                   ": the device is not in the device database.\r\n");
            return BuildFailed();
        }
        FamilyList* family = m_context.g_pDeviceList->GetFamily(record->GetFamily());
        if (family == nullptr || !family->Is1532Compliant() || bypass) {
            DisplayMessage(m_context, line);
            continue;
        }
        const std::string stem = Str(device->GetName()) + std::to_string(i);
        const std::string algoTemp = m_workAlgo.empty() ? "" : TempPath(stem + "_algo.tke");
        const std::string dataTemp = m_workData.empty() ? "" : TempPath(stem + "_data.tke");
        DevicePrep prep;
        int rc = PrepareSlimDevice(i, prep);
        if (rc >= 0) {
            rc = RunDevice(prep.algorithmFile, prep.operation, algoTemp, dataTemp, nullptr, m_request.compress);
            RestoreRecord(prep.record);
        }
        SlimRecord& r = records[static_cast<std::size_t>(i)];
        r.algoFile = algoTemp;
        r.dataFile = dataTemp;
        if (rc < 0) {
            removeTemporaries();
            return BuildFailed();
        }
        // The player finds the part's block by its ID code: a code the
        // database holds for no JTAG part would leave the block unplayable.
        if (m_context.g_pDeviceList->GetDeviceWithCommAndID("JTAG", device->GetDeviceID()) == nullptr) {
            removeTemporaries();
            Report(std::string("Failed to find the instruction register length of device ") + Str(device->GetName()) +
                   "\r\n");
            return -1;
        }
        r.hdr = prep.frame.hdrLength;
        r.hir = prep.frame.hirLength;
        r.tdr = prep.frame.tdrLength;
        r.tir = prep.frame.tirLength;
        DisplayMessage(m_context, line);
    }
    const int rc = MergeSlimTKEFiles(records, m_workAlgo, m_workData, SlimVersionHeader(m_request.version),
                                     m_request.compress);
    removeTemporaries();
    if (rc < 0)
        return BuildFailed();
    return rc;
}

int CGenerateSlimTKE1Page::MergeSlimTKEFiles(const std::vector<SlimRecord>& records, const std::string& algoOut,
                                             const std::string& dataOut, const std::string& header, bool compress)
{
    std::vector<unsigned char> algo;
    std::vector<unsigned char> data;
    algo.insert(algo.end(), header.begin(), header.end());
    data.push_back(compress ? 1 : 0);
    for (const SlimRecord& r : records) {
        if (!dataOut.empty() && !r.dataFile.empty()) {
            std::vector<unsigned char> bytes;
            if (!ReadBytes(r.dataFile, bytes))
                return -1;
            data.insert(data.end(), bytes.begin(), bytes.end());
        }
        if (algoOut.empty() || r.algoFile.empty())
            continue;
        std::vector<unsigned char> bytes;
        if (!ReadBytes(r.algoFile, bytes))
            return -1;
        // The four header and trailer settings at the start of the device's
        // file (after its state settings) take the counts of its place in
        // the chain.
        std::size_t at = 0;
        unsigned seen = 0;
        while (seen != 0xF) {
            if (at >= bytes.size())
                return -1;
            const unsigned char op = bytes[at++];
            int value = 0;
            switch (op) {
            case 6: value = r.hir; break;
            case 7: value = r.tir; break;
            case 8: value = r.hdr; break;
            case 9: value = r.tdr; break;
            case 0x02: // the writer sets the states and end states first
            case 0x03:
            case 0x10:
                if (at >= bytes.size())
                    return -1;
                algo.push_back(op);
                algo.push_back(bytes[at++]);
                continue;
            default: return -1;
            }
            const unsigned bit = 1u << (op - 6);
            if ((seen & bit) != 0)
                return -1;
            seen |= bit;
            algo.push_back(op);
            WriteVarNumber(algo, static_cast<unsigned long>(value));
            if (!SkipVarNumber(bytes, at))
                return -1;
        }
        algo.insert(algo.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    }
    auto write = [](const std::string& path, const std::vector<unsigned char>& bytes) {
        std::FILE* out = svfgen::OpenForWriting(path, "wb");
        if (out == nullptr)
            return false;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        return std::fclose(out) == 0 && written;
    };
    if ((!algoOut.empty() && !write(algoOut, algo)) || (!dataOut.empty() && !write(dataOut, data))) {
        svfgen::RemoveFile(algoOut);
        svfgen::RemoveFile(dataOut);
        return -1;
    }
    return 0;
}

// One phase of a turbo pair: the chain of a working copy mapped into one
// turbo project and run through the Slim writer. first: the phase creates
// the files; last: it ends them with the end byte.
int CGenerateSlimTKE1Page::TurboPhase(bool flashPhase, bool first, bool last)
{
    XcfProject copy(m_pProject.get());
    XcfChain* chain = copy.GetChain(0);
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        XcfChainDev* device = TurboMember(chain->GetDevice(d));
        const std::string operation = Str(device->GetOperation());
        const bool flash = IsFlashInst(operation.c_str()) != 0;
        if (flashPhase ? !flash : flash) {
            device->SetOperation("Bypass");
            continue;
        }
        if (flashPhase && RefusedAccessMode(device)) {
            Report("\r\nDevice " + std::string(Str(device->GetName())) + ": " + operation +
                   " \r\nOperation is not supported in Slim TKE Turbo mode.\r\n");
            DisplayMessage(m_context, "\r\n\t\tBuild SVF File Operation Failed.\r\n");
            return -1;
        }
        if (!IsBypassInst(operation.c_str()) && RefusedInTurbo(device, operation)) {
            DisplayMessageBox(m_context, "\r\nDevice " + std::string(Str(device->GetName())) + ": " + operation +
                                             " \r\nOperation is not supported in Slim TKE Turbo mode.\r\nDevice will "
                                             "be put in bypass mode.\r\n");
            device->SetOperation("Bypass");
        }
    }
    if (!flashPhase)
        DisplayMessage(m_context, "\r\nBuild Turbo Chain Slim TKE File: Start\r\n");
    int rc = BuildTurboProject(copy, 0, flashPhase ? "\r\n\t\tBuild SVF File Operation Failed.\r\n" : kFailedLog);
    if (rc < 0) {
        m_pTurboProject.reset();
        return rc;
    }
    SvpRunner runner;
    rc = runner.Initialize(m_context.g_strStartDir.c_str());
    const XcfProjectOption* options = copy.GetOptions();
    const eStates end = options->GetAvoidTLR() || Equal(options->GetEndTAP(), "RTI") ? IDLE : RESET;
    fnSetCurrentState(options->GetAvoidTLR() || Equal(options->GetStartTAP(), "RTI") ? IDLE : STATE_UNDEFINED);
    DisplayMessage(m_context, flashPhase ? "\r\n\tProcessing FLASH Chain\r\n" : "\r\n\tProcessing JTAG Chain\r\n");
    SvpPort port;
    runner.SetSvpPort(&port);
    runner.InitSvpPort(JTAG_1149_1);
    bool open = false;
    if (rc >= 0) {
        // Every phase names the files: an empty name opens nothing.
        rc = runner.WriteSlimTKE(first ? 1 : 2, true, m_workAlgo.empty() ? nullptr : m_workAlgo.c_str(),
                                 m_workData.empty() ? nullptr : m_workData.c_str(), first ? "_STKE1.3" : nullptr,
                                 m_request.compress);
        open = rc >= 0;
    }
    if (open) {
        runner.SetTurboProject(m_pTurboProject.get());
        rc = runner.TurboExecute();
        if (last)
            port.WrapState(end);
        const int closed = runner.WriteSlimTKE(last ? 0 : 3, false, nullptr, nullptr, nullptr, false);
        if (rc >= 0 && closed < 0)
            rc = closed;
    }
    m_pTurboProject.reset();
    if (rc < 0)
        ReportProcessorFailure(runner, "");
    return rc;
}

int CGenerateSlimTKE1Page::BuildTurboChainSlimTKE(const std::string& algoPath, const std::string& dataPath)
{
    if (!m_pProject || m_pProject->GetChain(0) == nullptr)
        return 0;
    m_workAlgo = algoPath;
    m_workData = dataPath;
    m_nFlashCount = 0;
    XcfChain* chain = m_pProject->GetChain(0);
    const int count = chain->GetDeviceCount();
    for (int d = 0; d < count; ++d) {
        XcfChainDev* device = TurboMember(chain->GetDevice(d));
        if (!Equal(device->GetName(), "JTAG-STAPL") && IsFlashInst(device->GetOperation()))
            ++m_nFlashCount;
    }
    int rc = 0;
    const bool jtag = m_nFlashCount < count;
    if (jtag) {
        rc = TurboPhase(false, true, m_nFlashCount == 0);
        if (rc < 0) {
            DisplayMessageBox(m_context, kTurboFailed);
            return rc;
        }
        if (m_nFlashCount == 0)
            DisplaySuccessBox(m_context, "Build Turbo Slim TKE File: Successful.");
        DisplaySuccess(m_context, "\r\nBuild Turbo Slim TKE File: Successful.\r\n");
    }
    if (m_nFlashCount > 0) {
        rc = TurboPhase(true, !jtag, true);
        if (rc < 0) {
            svfgen::RemoveFile(m_workAlgo);
            svfgen::RemoveFile(m_workData);
            DisplayMessageBox(m_context, kTurboFailed);
            return rc;
        }
        DisplaySuccessBox(m_context, "Build Turbo Slim TKE File: Successful.");
        DisplaySuccess(m_context, "\r\nBuild Turbo Slim TKE File: Successful.\r\n");
    }
    return rc;
}

} // namespace tarkon::embedded
