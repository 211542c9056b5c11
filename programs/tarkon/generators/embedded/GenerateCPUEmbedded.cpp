/*
 * Builds one embedded bitstream file for a single device, from a dialog's controls or from the
 * command line. The On... handlers keep the controls consistent; OnGenerate and
 * GenerateEmbeddedBitstream both pack their choices into a Request for Generate. Generate checks
 * the input, turns the data file into bitstream models, reads the family's script and lets the
 * codec write the result in a private folder, from where it replaces the chosen file. The free
 * functions hold the choices that depend on version, operation and family. OnEmulate runs on a
 * Binary output that has already been generated. A requested stop is checked between steps and
 * silences failure reports.
 */
#include "programs/tarkon/generators/embedded/GenerateCPUEmbedded.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "base/BLog.h"
#include "base/PrivateTempDir.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/scripts/XfpCodec.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "platform/system/StopSignals.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/CharFileUtil.h"
#include "rules/ConverterRunner.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace fs = std::filesystem;

namespace tarkon::embedded {
namespace {

// Null becomes an empty string, so callers can test empty() instead of the pointer.
std::string Text(const char* s)
{
    return s ? std::string(s) : std::string();
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Text of blanks alone returns here; below, find_last_not_of is then sure to find a character.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The full path of a file of that name below folder, first (or last) found
// in a stable order; empty when none.
std::string FindBelow(const std::string& folder, const std::string& name, bool last)
{
    std::vector<std::string> found;
    // An error ends the walk without throwing, and whatever was found until then still counts. A
    // missing folder therefore gives the empty result.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec) && it->path().filename() == name)
            found.push_back(it->path().string());
    if (found.empty())
        return std::string();
    // Directory order is unspecified, so the full paths are sorted: the same tree gives the same
    // choice on each run.
    std::sort(found.begin(), found.end());
    return last ? found.back() : found.front();
}

// The TDI fields a verify-only model reads back, renamed as expected data.
void AsExpected(SvpData& data)
{
    static const std::pair<const char*, const char*> kNames[] = {
        {"FuseArray_TDI", "FuseArray_TDO"},
        {"Control_Register_0_TDI", "Control_Register_0_TDO"},
        {"Control_Register_1_TDI", "Control_Register_1_TDO"},
        {"Usercode_TDI", "Usercode_TDO"},
    };
    // Only the name changes, the field's data stays in place. A field the data does not have is
    // passed over.
    for (const auto& [from, to] : kNames)
        if (SVFDataField* field = data.GetDataField(from))
            field->SetFieldName(to);
}

} // namespace

const std::vector<CpuFormat>& CpuFormats()
{
    // The first entry is the one OnInitDialog selects. The names are also compared as text
    // elsewhere, in OnFormatChange, OnGenerate and OnEmulate, so a renamed entry has to be changed
    // there too.
    static const std::vector<CpuFormat> formats = {
        {"Binary", ".cpu"}, {"C-Code", ".c"}, {"Intel Hex", ".hex"}, {"Text (Debug Only)", ".txt"}};
    return formats;
}

const std::vector<std::string>& CpuVersions()
{
    // Newest first, since OnInitDialog takes the front. The same strings decide the boxes, the
    // operation kind and the script variant.
    static const std::vector<std::string> versions = {"V2.0.0", "V1.2.0", "V1.1.0"};
    return versions;
}

const std::vector<std::string>& CpuCommentChoices()
{
    static const std::vector<std::string> choices = {"Off", "On"};
    return choices;
}

const std::vector<std::string>& CpuPinLevels()
{
    static const std::vector<std::string> levels = {"Low", "High"};
    return levels;
}

// "out.cpu" with ".hex" gives "out.hex", and "out" gives the same. A leading dot is no extension:
// ".cpu" becomes ".cpu.hex". Blank text stays empty, so no name is made up from an extension
// alone.
std::string WithExtension(const std::string& output, const std::string& extension)
{
    const std::string text = Trim(output);
    if (text.empty())
        return text;
    const std::size_t dot = text.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return text + extension;
    return text.substr(0, dot) + extension;
}

BoxState CompressBoxForVersion(const std::string& version)
{
    // Compression is offered, and set, for V2.0.0 alone.
    return version == "V2.0.0" ? BoxState{true, true} : BoxState{false, false};
}

BoxState SkipVerifyBoxForVersion(const std::string& version)
{
    return BoxState{true, version != "V1.1.0"};
}

// Works out what the configuration mode box does to the four pin controls, without touching them;
// OnConfigurationMode applies the result. The tests go from the most specific case down: box
// cleared, flash operation, "Serial Program", family, and last the default, the only case that
// leaves the pins for the user to change.
std::array<PinState, 4> ConfigurationModePins(bool checked, const std::string& operation, const char* family,
                                              const std::array<bool, 4>& present)
{
    // Levels of CFG0 to CFG3: 'H', 'L', or '-' for a pin left as it is.
    const char* levels = "HHH-";
    bool enabled = true;
    if (!checked) {
        levels = "LLLL";
        enabled = false;
    } else if (IsFlashInst(operation.c_str())) {
        levels = "HH--";
        enabled = false;
    } else if (operation == "Serial Program") {
        // For "Serial Program" outside that family, "HLH-" puts CFG0 and CFG2 high and CFG1 low,
        // and leaves CFG3 as it is.
        levels = family && IsDunorFamily(family) ? "LL--" : "HLH-";
        enabled = false;
    } else if (family && IsDunorFamily(family)) {
        levels = "LH--";
        enabled = false;
    }
    std::array<PinState, 4> pins{};
    for (int i = 0; i < 4; ++i) {
        // A pin the device lacks keeps the default state.
        if (!present[static_cast<std::size_t>(i)])
            continue;
        PinState& pin = pins[static_cast<std::size_t>(i)];
        // The last pin of an enabled set keeps its level but is enabled.
        pin.touched = levels[i] != '-' || enabled;
        pin.keepLevel = levels[i] == '-';
        pin.high = levels[i] == 'H';
        pin.enabled = enabled;
    }
    return pins;
}

// Maps the operation to the number the script codec is given. The first match wins, so the order
// of the tests is part of the result. -1 means the operation is not supported, which Generate
// reports.
int CpuOperationKind(const std::string& operation, const std::string& version, bool skipVerify)
{
    const char* op = operation.c_str();
    // V1.1.0 skips the secure, ID and verify-only tests below. Such an operation goes on to the
    // IsProgramInst test and ends there with -1 unless it also counts as a program operation.
    const bool first = version == "V1.1.0";
    if (IsProgramDONEInst(op))
        return 8;
    if (operation == "Serial Program")
        return 7;
    if (IsEraseOnlyInst(op))
        return 1;
    if (IsProgramSecureInst(op) && !first)
        return 2;
    if (IsVerifyIDInst(op) && !first)
        return 3;
    if (IsVerifyOnlyInst(op) && !first)
        return 4;
    if (IsProgramInst(op) == 0)
        return -1;
    if (IsMDRInst(op) == 2)
        return 5;
    // A plain program operation is 6 with verification and 0 without. Generate builds the extra
    // read-back model for 6 alone.
    return skipVerify ? 0 : 6;
}

std::string DataFileKind(const std::string& dataFile)
{
    // Compared in lower case: "A.JED" gives ".jed". Any extension other than these two is read as
    // a bitstream, so "top.bin" gives ".bit", while "top" has no kind and is refused by Generate.
    const std::string extension = Lower(fs::path(dataFile).extension().string());
    if (extension.empty() || extension == ".")
        return std::string();
    if (extension == ".isc" || extension == ".jed")
        return extension;
    return ".bit";
}

} // namespace tarkon::embedded

using namespace tarkon::embedded;

CGenerateCPUEmbeddedDlg::CGenerateCPUEmbeddedDlg(tarkon::ShellContext& context, DeviceInfo* device,
                                                 const std::string& dataFile, const std::string& maskFile,
                                                 const std::string& operation)
    : m_context(context), m_pDevice(device), m_strDataFile(dataFile), m_strMaskFile(maskFile), m_strOperation(operation)
{
}

void CGenerateCPUEmbeddedDlg::OnInitDialog()
{
    m_strVersion = CpuVersions().front();
    m_bSkipVerifyEnabled = m_strOperation.empty() || IsProgramInst(m_strOperation.c_str()) != 0;
    m_bEmulateEnabled = false;
    m_strFormat = CpuFormats().front().name;
    m_strComment = CpuCommentChoices().front();
    // Without a device or a device list there is no family, the pin count is 0 and no pin is
    // present.
    const FamilyList* family =
        m_pDevice && m_context.g_pDeviceList ? m_context.g_pDeviceList->GetFamily(m_pDevice->GetFamily()) : nullptr;
    const int count = family ? family->GetCFGPinCount() : 0;
    for (int i = 0; i < 4; ++i) {
        // A count outside 1 to 4 marks no pin as present. A count of 2 marks CFG0 and CFG1.
        m_bCfgPinPresent[static_cast<std::size_t>(i)] = count >= 1 && count <= 4 && i < count;
        m_bCfgHigh[static_cast<std::size_t>(i)] = false;
    }
}

void CGenerateCPUEmbeddedDlg::OnFormatChange(const std::string& format)
{
    m_strFormat = format;
    // Another format no longer matches the file generated last, so emulation has to wait for the
    // next successful Binary Generate.
    m_bEmulateEnabled = false;
    m_bEmulationViewShown = false;
    for (const CpuFormat& f : CpuFormats())
        if (format == f.name)
            m_strExtension = f.extension;
    // Bit mirroring is cleared and locked for these two formats. The others only unlock it and
    // leave its value alone.
    if (format == "Binary" || format == "C-Code") {
        m_bBitMirror = false;
        m_bBitMirrorEnabled = false;
    } else {
        m_bBitMirrorEnabled = true;
    }
    // The debug text is written uncompressed. Leaving that format brings back the setting of the
    // current version, not what the user had chosen before.
    if (format == "Text (Debug Only)") {
        m_bCompress = false;
        m_bCompressEnabled = false;
    } else {
        const BoxState compress = CompressBoxForVersion(m_strVersion);
        m_bCompress = compress.checked;
        m_bCompressEnabled = compress.enabled;
    }
    // Done last, as it needs the extension found above: "out.cpu" turns into "out.hex" when Intel
    // Hex is chosen.
    m_strOutputEdit = WithExtension(m_strOutputEdit, m_strExtension);
}

void CGenerateCPUEmbeddedDlg::OnVersionChange(const std::string& version)
{
    // An empty version is ignored and the controls keep their state.
    if (version.empty())
        return;
    m_strVersion = version;
    const BoxState skip = SkipVerifyBoxForVersion(version);
    m_bSkipVerify = skip.checked;
    m_bSkipVerifyEnabled = skip.enabled;
    const BoxState compress = CompressBoxForVersion(version);
    m_bCompress = compress.checked;
    m_bCompressEnabled = compress.enabled;
}

void CGenerateCPUEmbeddedDlg::OnConfigurationMode(bool checked)
{
    m_bConfigMode = checked;
    const auto pins =
        ConfigurationModePins(checked, m_strOperation, m_pDevice ? m_pDevice->GetFamily() : nullptr, m_bCfgPinPresent);
    for (std::size_t i = 0; i < pins.size(); ++i) {
        // An untouched pin keeps both its level and its enabled state; a touched one may still
        // keep its level.
        if (!pins[i].touched)
            continue;
        if (!pins[i].keepLevel)
            m_bCfgHigh[i] = pins[i].high;
        m_bCfgEnabled[i] = pins[i].enabled;
    }
}

void CGenerateCPUEmbeddedDlg::Report(const std::string& text, bool window, bool placed)
{
    // A stopped build's result is the stop, which the run reports.
    if (tarkon::RunStopped() && !placed)
        return;
    if (window) {
        DisplayMessageBox(m_context, text);
        return;
    }
    WriteLogMessage(m_context, text);
    DisplayConsoleMessage(m_context, text);
}

int CGenerateCPUEmbeddedDlg::OnGenerate()
{
    Request r;
    r.output = m_strOutputEdit;
    r.format = m_strFormat;
    r.version = m_strVersion;
    r.comments = m_strComment == "On";
    r.mirror = m_bBitMirror;
    r.compress = m_bCompress;
    r.skipVerify = m_bSkipVerify;
    // Levels are passed for present pins only, in order from CFG0, so two pins give two entries.
    // With configuration mode off the list is empty.
    if (m_bConfigMode)
        for (std::size_t i = 0; i < 4; ++i)
            if (m_bCfgPinPresent[i])
                r.pins.push_back(m_bCfgHigh[i]);
    const int rc = Generate(r);
    m_bEmulateEnabled = rc >= 0 && m_strFormat == "Binary";
    return rc;
}

// The way in for a run without a window: format and version are fixed, and results go to the log
// and console instead of a message box.
int CGenerateCPUEmbeddedDlg::GenerateEmbeddedBitstream(const std::string& output)
{
    Request r;
    r.output = output;
    r.format = "Binary";
    r.version = "V2.0.0";
    r.window = false;
    m_bCompress = true;
    return Generate(r);
}

// Finds the family's script below the database folder. The found flag says that the family names a
// script, not that the file was seen: when the search has no hit, the recorded name is returned
// and the codec's attempt to open it decides.
std::string CGenerateCPUEmbeddedDlg::FindScript(const std::string& version, bool window, bool& found)
{
    found = false;
    const FamilyList* family =
        m_pDevice && m_context.g_pDeviceList ? m_context.g_pDeviceList->GetFamily(m_pDevice->GetFamily()) : nullptr;
    std::string name = family ? Text(family->GetXFPFile()) : std::string();
    if (name.empty()) {
        Report("Failed to find the file " + name + " from the database directory.", window);
        return name;
    }
    const std::string folder = m_context.g_strDatabaseDir;
    // The first-generation variant of the script, when there is one.
    const std::size_t dot = name.rfind('.');
    // For V1.1.0, "abc.xfp" is first looked for as "abcV1.xfp". If that does not exist, the
    // ordinary script is used.
    if (version == "V1.1.0" && dot != std::string::npos && Lower(name.substr(dot)) == ".xfp") {
        const std::string first =
            FindBelow(folder, fs::path(name.substr(0, dot) + "V1.xfp").filename().string(), false);
        if (!first.empty())
            name = first;
    }
    // Only the file name is searched for; a folder in the recorded name plays no part unless
    // nothing is found.
    const std::string hit = FindBelow(folder, fs::path(name).filename().string(), false);
    if (!hit.empty())
        name = hit;
    found = true;
    return name;
}

// Returns a negative value on every refusal or failure and the codec's result otherwise. The
// checks that cost little come first, then the models, then the script. The overwrite question
// comes only once all of these have succeeded, so the user is not asked about a file that could
// not be built anyway.
int CGenerateCPUEmbeddedDlg::Generate(const Request& r)
{
    const std::string output = Trim(r.output);
    const bool window = r.window;
    if (output.empty()) {
        Report("Please select an output file name.", window);
        return -1;
    }
    if (m_pDevice == nullptr) {
        Report("Failed to generate file " + output + ".\n", window);
        return -1;
    }
    bool found = false;
    const std::string script = FindScript(r.version, window, found);
    if (!found)
        return -1;
    const std::string kind = DataFileKind(m_strDataFile);
    if (kind.empty()) {
        Report("Failed to determine the file type of the input data file " + m_strDataFile + ".", window);
        return -1;
    }
    // The readers' own failure would name only the output: a data file that
    // is not there is said as such first.
    if (!IsFileReadable(m_strDataFile.c_str())) {
        Report("The file " + m_strDataFile + " cannot be found.\nFailed to generate file " + output + ".\n", window);
        return -1;
    }
    const std::string failed =
        "Failed to generate file " + output + ".  Please see the log file for more information.\n";
    // Without a log file the builders' and the script's lines go nowhere.
    const std::string logFile = m_context.g_strLogFileName.empty() ? "/dev/null" : m_context.g_strLogFileName;
    BLog log(logFile.c_str(), "a");
    const bool verifyOnly = IsVerifyOnlyInst(m_strOperation.c_str()) != 0;
    // Worked out here but tested only after the data and the script were read, so a fault in those
    // is reported first.
    const int operationKind = CpuOperationKind(m_strOperation, r.version, r.skipVerify);

    // Fuse data of a JEDEC or ISC file, TDI fields as expected data when read
    // back.
    auto readFuseData = [&](SvpData& data, bool expected) {
        int rc = 0;
        if (kind == ".isc")
            rc = ISC2SVFPlus(m_strDataFile.c_str(), m_pDevice, 1, &data, m_context.g_strStartDir.c_str(),
                             m_context.g_strWorkingDir.c_str(), nullptr, m_context.g_strDatabaseDir.c_str(),
                             std::vector<std::string>{}, nullptr, nullptr);
        else
            rc = JEDEC2SVFPlus(m_strDataFile.c_str(), m_pDevice, 1, &data, m_context.g_strStartDir.c_str(),
                               m_context.g_strWorkingDir.c_str(), nullptr, m_context.g_strDatabaseDir.c_str());
        if (rc >= 0 && expected)
            AsExpected(data);
        return rc;
    };
    XFPBitstreamModel model;
    std::unique_ptr<XFPBitstreamModel> mask;
    std::unique_ptr<XFPBitstreamModel> verify;
    int rc = 0;
    if (kind == ".bit") {
        rc = verifyOnly ? XFPObjectFactory::CreateReadBackBitstreamModel(model, *m_pDevice, log, m_strDataFile.c_str())
                        : XFPObjectFactory::CreateConfigBitstreamModel(model, *m_pDevice, log, m_strDataFile.c_str());
    } else {
        SvpData data;
        // The same file is read either as data to write or, for a verify-only operation, as data
        // to compare with what the device returns.
        if (readFuseData(data, verifyOnly) < 0) {
            Report("Failed to generate file " + output + ".\n", window);
            return -1;
        }
        rc = verifyOnly ? XFPObjectFactory::CreateReadBackBitstreamModel(model, *m_pDevice, log, data)
                        : XFPObjectFactory::CreateConfigBitstreamModel(model, *m_pDevice, log, data);
    }
    // A verify-only operation needs the mask now. For a program operation with verification it is
    // built further down.
    if (rc >= 0 && verifyOnly && !m_strMaskFile.empty()) {
        mask = std::make_unique<XFPBitstreamModel>();
        rc = XFPObjectFactory::CreateReadBackMaskBitstreamModel(*mask, *m_pDevice, log, m_strMaskFile.c_str());
    }
    if (rc < 0 || tarkon::RunStopped()) {
        // After a stop, Report prints nothing here, and only the -1 tells the caller.
        Report(failed, window);
        return -1;
    }
    XfpCodec codec;
    if (codec.InitXFPFile(script.c_str(), m_context.g_strStartDir.c_str(), logFile.c_str()) < 0 || codec.Read() < 0) {
        Report(failed, window);
        return -1;
    }
    if (operationKind < 0) {
        Report("Selected Operation " + m_strOperation + " is not supported in this version.\n", window);
        return -1;
    }
    // Kind 6 both programs and verifies, so the same data file is read a second time as a
    // read-back model beside the one that configures the device.
    if (operationKind == 6) {
        verify = std::make_unique<XFPBitstreamModel>();
        if (kind == ".bit") {
            rc = XFPObjectFactory::CreateReadBackBitstreamModel(*verify, *m_pDevice, log, m_strDataFile.c_str());
        } else {
            SvpData data;
            if (readFuseData(data, true) < 0) {
                Report("Failed to generate file " + output + ".\n", window);
                return -1;
            }
            rc = XFPObjectFactory::CreateReadBackBitstreamModel(*verify, *m_pDevice, log, data);
        }
        if (rc >= 0 && !m_strMaskFile.empty() && !mask) {
            mask = std::make_unique<XFPBitstreamModel>();
            rc = XFPObjectFactory::CreateReadBackMaskBitstreamModel(*mask, *m_pDevice, log, m_strMaskFile.c_str());
        }
        if (rc < 0) {
            Report(failed, window);
            return -1;
        }
    }
    // The build stops between its steps when the run is asked to stop.
    if (tarkon::RunStopped())
        return -1;
    // The output must not be one of the files the build reads, the data file or the mask.
    if (svfgen::RefuseOutputs(m_context, {output},
                              tarkon::GenerationInputs(m_strDataFile, nullptr, {m_strMaskFile})))
        return -1;
    std::error_code ec;
    if (fs::exists(output, ec) &&
        !DisplayYesNoBox(m_context, "The file " + output + " already exists.  Overwrite existing file?"))
        return -1;

    // Built in a private folder; the old file stays until the new one is
    // complete.
    bkit::PrivateTempDir scratch("tarkon-cpu");
    const platform::RemovedOnStop scratchOnStop(scratch.Path());
    // The output's file name is kept inside the private folder: "/x/out.cpu" is built as "out.cpu"
    // there.
    const std::string built = scratch.Path() + "/" + fs::path(output).filename().string();
    const bool flash = IsFlashInst(m_strOperation.c_str());
    const bool xflash = flash && m_strOperation.find("XFLASH") != std::string::npos;
    // Any version other than the two named is passed on as "2.0.0".
    const std::string versionArgument = r.version == "V1.1.0" ? "1.1.0" : r.version == "V1.2.0" ? "1.2.0" : "2.0.0";
    const std::string creator = std::string("Tarkon System ") + tarkon::kProgramVersion;
    codec.AddDeviceInfoParameter(*m_pDevice);
    // An empty path means there is no private folder to build in; that counts as a failed build,
    // and the codec is not called.
    rc = scratch.Path().empty()
             ? -1
             : codec.GenerateEmbeddedBitstream(model, built.c_str(), r.comments, r.format.c_str(), creator.c_str(),
                                               r.mirror, Text(m_pDevice->GetCodeName()).c_str(), r.pins, flash, xflash,
                                               operationKind, verify.get(), mask.get(), versionArgument.c_str(),
                                               r.compress);
    if (rc >= 0) {
        platform::AtomicFile out;
        // A stop that came while it was built or copied keeps the older file.
        if (!(out.Open(output) && out.CopyFrom(built) && tarkon::PlaceRunOutputs([&out] { return out.Commit(); })))
            rc = -1;
    }
    if (rc < 0) {
        Report(failed, window);
        return rc;
    }
    Report("Embedded Bitstream file " + output + " generated successfully.\n", window, true);
    return rc;
}

int CGenerateCPUEmbeddedDlg::OnEmulate()
{
    const std::string output = Trim(m_strOutputEdit);
    if (output.empty() || m_strFormat != "Binary")
        return -1;
    const std::size_t dot = output.rfind('.');
    // "out.cpu" is emulated into "out.txt". On each failure after this point the member is cleared
    // again, so a name left in it stands for a file that was written.
    m_strEmulationFile = (dot == std::string::npos ? output : output.substr(0, dot)) + ".txt";
    const std::string program = m_context.g_strStartDir + "/CPUEmbedded/CPUEmulation/" +
                                (m_strOperation == "Serial Program" ? "cpuscm32" : "cpu_32");
    // Tests for an executable file, so one that exists without the execute permission is reported
    // in the same way.
    if (access(program.c_str(), X_OK) != 0) {
        const std::string text = "Failed to locate the executable\r\n" + program;
        DisplayMessage(m_context, text);
        DisplayMessageBox(m_context, text);
        m_strEmulationFile.clear();
        return -1;
    }
    // The emulation file is named after the output, not by the user: it never
    // takes the place of the file emulated, and an older file of that name
    // (a Text (Debug Only) output, say) is asked about before it is replaced.
    std::error_code ec;
    if (svfgen::RefuseOutputs(m_context, {m_strEmulationFile}, {output}) ||
        (fs::exists(m_strEmulationFile, ec) &&
         !DisplayYesNoBox(m_context, "The file " + m_strEmulationFile + " already exists.  Overwrite existing file?"))) {
        m_strEmulationFile.clear();
        return -1;
    }
    std::string emulation;
    std::string errors;
    // The emulator is given only the output's name. The text it prints is collected in memory and
    // becomes the emulation file.
    const rules::ProcessResult run = rules::RunProcess(program, {output}, m_context.g_strStartDir, emulation, &errors);
    bool ok = run.Succeeded();
    if (ok) {
        platform::AtomicFile out;
        // A short write stops the chain before Commit, so an older emulation file is not replaced
        // by part of a new one.
        ok = out.Open(m_strEmulationFile) &&
             std::fwrite(emulation.data(), 1, emulation.size(), out.Stream()) == emulation.size() && out.Commit();
    }
    const std::string text =
        "Generated CPU emulation file " + m_strEmulationFile + (ok ? " is successful.\r\n" : " is unsuccessful.\r\n");
    DisplayMessage(m_context, text);
    DisplayMessageBox(m_context, text);
    if (!ok) {
        m_strEmulationFile.clear();
        return -1;
    }
    m_bEmulationViewShown = true;
    return 0;
}

namespace tarkon::embedded {

int GenerateCpuEmbeddedFromCommandLine(ShellContext& context, XcfProject& project, const std::string& output)
{
    // Two codes tell the caller apart what went wrong: -12 when the chain or device does not
    // qualify, -22 when the device is not in the database or the build failed.
    constexpr int kNotServed = -12;
    constexpr int kCpuBuild = -22;
    XfpCodec support;
    // The codec can judge the project only with a device list; without one the run is refused just
    // below.
    if (context.g_pDeviceList) {
        support.SetXCF(project);
        support.SetDeviceList(*context.g_pDeviceList);
    }
    if (!context.g_pDeviceList || !support.IsEmbeddedBitstreamSupported()) {
        DisplayMessage(context, "The xcf file contains the chain of devices or\r\nthe device does not support "
                                "qelCONFIG embedded mode. Cannot continue.\r\n");
        // A run without a window says why after its closing line.
        NoteRunCause(context, "The xcf file contains the chain of devices or the device does not support "
                              "qelCONFIG embedded mode. Cannot continue.");
        return kNotServed;
    }
    XcfChainDev* device = project.GetChain(0)->GetDevice(0);
    const std::string name = Text(device->GetName());
    DeviceInfo* record = context.g_pDeviceList->GetDeviceWithCodeName(name.c_str());
    if (!record) {
        DisplayMessage(context, "\r\nDevice " + name + " is not in the device database. Cannot continue.\r\n");
        NoteRunCause(context, "Device " + name + " is not in the device database. Cannot continue.");
        return kCpuBuild;
    }
    const std::string operation = Text(device->GetOperation());
    std::string mask;
    // Only an FPGA family with an operation that is not a flash one gets a mask; otherwise the
    // name stays empty and no mask model is built.
    if (context.g_pDeviceList->GetFPGADevicewfamilyName(record->GetFamily()) && !IsFlashInst(operation.c_str())) {
        mask = Text(device->GetMaskFile());
        const Package* package = record->GetDevicePackage()->GetPackage(0);
        // A mask named in the chain file wins. If there is none, the first package's file is
        // searched for below the database folder, and of several matches the last in path order is
        // taken.
        if (mask.empty() && package && !Text(package->GetJDF()).empty())
            mask = FindBelow(context.g_strDatabaseDir, Text(package->GetJDF()), true);
    }
    CGenerateCPUEmbeddedDlg generator(context, record, Text(device->GetFile()), mask, operation);
    generator.OnInitDialog();
    const int rc = generator.GenerateEmbeddedBitstream(output);
    // Any negative result of the build becomes the one code -22; zero and positive results pass
    // unchanged.
    return rc < 0 ? kCpuBuild : rc;
}

} // namespace tarkon::embedded
