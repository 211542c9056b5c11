#include "programs/tarkon/generators/tke/GenerateTKE12Page.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/Crc.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "platform/system/StopSignals.h"
#include "programs/tarkon/generators/tke/ConverterRoad.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using tarkon::tke::EqualNoCase;
using tarkon::tke::Stem;
using tarkon::tke::Trim;

namespace {

std::string Text(const char* s)
{
    return s ? std::string(s) : std::string();
}

const char* kModeLabel = "Programming Mode: ";
const char* kSequentialLabel = "Sequential Enable and Disable Status: ";

std::string AccessMode(XcfChainDev* device)
{
    return Text(device->GetDeviceOption()->GetAccessMode());
}

bool ReadBytes(const std::string& path, std::vector<unsigned char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

namespace tarkon::tke {

const std::vector<std::string>& RowMemoryEntries()
{
    static const std::vector<std::string> entries = {"8 KBytes",  "16 KBytes",  "32 KBytes",
                                                     "64 KBytes", "128 KBytes", "256 KBytes"};
    return entries;
}

std::string CompactHeaderText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S  ", &local);
    return std::string("CREATED BY: Tarkon(R) System Version ") + kProgramVersion + "\nCREATION DATE: " + stamp;
}

const char* VerifyUsercodeOperation(const std::string& accessMode)
{
    static const std::pair<const char*, const char*> kByMode[] = {
        {"X-EE", "XEE Verify USERCODE"},
        {"SRAM", "SRAM Verify USERCODE"},
        {"X-SRAM", "XSRAM Verify USERCODE"},
        {"FLASH", "FLASH Verify USERCODE"},
        {"XFLASH", "XFLASH Verify USERCODE"},
        {"ATDI", "ATDI Verify USERCODE"},
        {"Slave SPI Interface Programming", "Slave SPI Verify USERCODE"},
        {"I2C Interface Programming", "I2C Verify USERCODE"},
    };
    for (const auto& [mode, operation] : kByMode)
        if (accessMode == mode)
            return operation;
    return "Verify USERCODE";
}

namespace {

// A chain the compact form cannot take: the refusal ends the run.
int RefuseCompact(ShellContext& context, const char* why)
{
    DisplayMessage(context, std::string("\n") + why + "\r\n");
    NoteRunEnding(context, why);
    return -18;
}

} // namespace

int CheckCompactChain(ShellContext& context, XcfProject& project)
{
    XcfChain* chain = project.GetChainCount() > 0 ? project.GetChain(0) : nullptr;
    bool qualifies = false;
    for (int d = 0; chain && d < chain->GetDeviceCount(); ++d) {
        XcfChainDev* device = chain->GetDevice(d);
        if (!device)
            continue;
        const char* operation = device->GetOperation();
        // A flash programmer's flash has no compact form, whatever its operation.
        if (!IsFlashProgrammerDevice(device) &&
            (IsFlashInst(operation) || IsSecurityInst(operation) != 0 || IsVorpelFamily(device->GetFamily()) != 0))
            qualifies = true;
        const std::string access = AccessMode(device);
        if (access == "Slave SPI Interface Programming")
            return RefuseCompact(context, "TKE 12 does not support Slave SPI Interface Programming.");
        if (access == "I2C Interface Programming")
            return RefuseCompact(context, "TKE 12 does not support I2C Interface Programming.");
    }
    if (qualifies)
        return 0;
    return RefuseCompact(context, "TKE 12 does not support Compact Mode on this device.");
}

} // namespace tarkon::tke

CGenerateTKE12Page::CGenerateTKE12Page(tarkon::ShellContext& context) : CGenerateBasePage(context, 977) {}

bool CGenerateTKE12Page::CommandLine() const
{
    return m_context.g_bCommandLineMode;
}

bool CGenerateTKE12Page::OnInitDialog()
{
    m_strMaxMemoryText = "64 KBytes";
    m_bIncludeHeader = true;
    m_bFixedPulseShown = false;
    m_bCompactShown = false;
    if (!LoadSource())
        return false;
    m_strSequentialLabel =
        std::string(kSequentialLabel) + (m_pProject->GetOptions()->GetSequentialEnableDisable() ? "Off" : "On");
    m_strSourceType = kTkeSourceTypes[0];
    m_strSourceEdit = m_strSourceFile;
    m_strOutputEdit = DeriveTkeFileName();
    m_bTurbo = true;
    OnTurboClicked();
    m_bCompress = true;
    std::string message;
    if (!CheckChain(message)) {
        DisplayMessageBox(m_context, message);
        DisplayMessage(m_context, message + "\r\n");
    }
    return true;
}

void CGenerateTKE12Page::OnTurboClicked()
{
    if (m_bTurbo) {
        m_strModeLabel = std::string(kModeLabel) + "Turbo";
        m_bCompact = false;
        return;
    }
    if (!m_pProject)
        return;
    const bool turbo = EqualNoCase(Text(m_pProject->GetOptions()->GetProgramMode()), "turbo");
    m_strModeLabel = std::string(kModeLabel) + (turbo ? "Turbo" : "Sequential");
}

void CGenerateTKE12Page::OnCompactClicked()
{
    if (!(m_bCompact && m_bTurbo))
        return;
    m_bTurbo = false;
    m_strModeLabel = std::string(kModeLabel) + "Sequential";
    m_strSequentialLabel = std::string(kSequentialLabel) + "Off";
}

void CGenerateTKE12Page::OnSourceTypeChanged(const std::string& type)
{
    if (type == m_strSourceType)
        return;
    m_strSourceType = type;
    m_strSourceFile.clear();
    m_strSourceEdit.clear();
    m_strOutputEdit = DeriveTkeFileName();
    const bool chain = type == kTkeSourceTypes[0];
    m_bVerifyEnabled = chain;
    m_bTurboEnabled = chain;
}

bool CGenerateTKE12Page::CheckChain(std::string& message)
{
    m_bCompactShown = false;
    m_bFixedPulseShown = false;
    bool otherDevice = false;
    XcfChain* chain = m_pProject && m_pProject->GetChainCount() > 0 ? m_pProject->GetChain(0) : nullptr;
    for (int d = 0; chain && d < chain->GetDeviceCount(); ++d) {
        XcfChainDev* device = chain->GetDevice(d);
        if (!device)
            continue;
        const char* operation = device->GetOperation();
        if (IsFlashInst(operation) || IsSecurityInst(operation) != 0 || IsVorpelFamily(device->GetFamily()) != 0) {
            m_bFixedPulseShown = true;
            m_bTurbo = false;
            OnTurboClicked();
        } else {
            otherDevice = true;
        }
        if (IsFlashProgrammerDevice(device)) {
            m_bFixedPulseShown = false;
            otherDevice = true;
        }
        if (XcfFPGALoader* loader = device->GetFPGALoader()) {
            device = loader->GetCPLDDeviceInfo();
            if (!device || Text(device->GetName()) == "N/A") {
                message = "TKE 12 does not support Direct SPI Flash Programming.";
                return false;
            }
        }
        const std::string access = AccessMode(device);
        if (access == "Slave SPI Interface Programming") {
            message = "TKE 12 does not support Slave SPI Interface Programming.";
            return false;
        }
        if (access == "I2C Interface Programming") {
            message = "TKE 12 does not support I2C Interface Programming.";
            return false;
        }
    }
    if (!otherDevice)
        m_bCompactShown = true;
    return true;
}

void CGenerateTKE12Page::Report(const std::string& text, bool box)
{
    // A stopped build's result is the stop, which the run reports.
    if (tarkon::RunStopped())
        return;
    DisplayMessage(m_context, text);
    if (box)
        DisplayMessageBox(m_context, text);
}

bool CGenerateTKE12Page::GenerateFiles()
{
    if (!CommandLine() && !CGenerateBasePage::GenerateFiles())
        return false;
    // The last files are forgotten only once this generation goes ahead:
    // a refusal (No to an overwrite question) leaves them for Run and
    // TKE2HEX, since nothing has been written over them.
    return TakeRoad([this] { return ChainRoad(); }, [this] { return SvfRoad(); });
}

bool CGenerateTKE12Page::SvfRoad()
{
    const std::string source = Trim(m_strSourceEdit);
    if (source.empty()) {
        DisplayMessageBox(m_context, "Please enter the SVF filename.\r\n");
        return false;
    }
    const std::string output = Trim(m_strOutputEdit);
    if (output.empty()) {
        DisplayMessageBox(m_context, "Please enter the TKE filename.\r\n");
        return false;
    }
    // The converter's file replaces the output: never the SVF file it reads.
    if (svfgen::RefuseOutputs(m_context, {output}, tarkon::GenerationInputs(source, nullptr)))
        return false;
    const bool result = Convert({"-infile", source}, output);
    m_strLastFile = output;
    m_nFileCount = 1;
    return result;
}

bool CGenerateTKE12Page::BuildConverterCommand(const std::vector<std::string>& inputWords, std::string& program,
                                               std::vector<std::string>& args)
{
    program = tarkon::tke::ConverterPath(m_context, *tarkon::tke::ConverterOf(12));
    if (access(program.c_str(), X_OK) != 0) {
        Report("Error running " + program, true);
        return false;
    }
    // Without a window the boxes read as cleared.
    const bool window = !CommandLine();
    args.clear();
    if (!(window && m_bCompress))
        args.push_back("-f");
    if (window && m_bIncludeHeader) {
        args.push_back("-header");
        args.push_back(tarkon::tke::ConverterHeaderText(m_context));
    }
    if (window && m_bComments)
        args.push_back("-comment");
    args.insert(args.end(), inputWords.begin(), inputWords.end());
    if (m_nMaxMemory > 0 && m_nMaxMemory != 64) {
        args.push_back("-max_size");
        args.push_back(std::to_string(m_nMaxMemory));
    }
    return true;
}

std::string CGenerateTKE12Page::ConvertApart(const std::vector<std::string>& inputWords, const std::string& output)
{
    // A stopped generation starts no further conversion.
    std::string program;
    std::vector<std::string> args;
    if (platform::StopAsked() || !BuildConverterCommand(inputWords, program, args))
        return std::string();
    std::string converted = ConvertToScratch(program, args, "-outfile", output);
    if (converted.empty() && !platform::StopAsked())
        Report(FailedText(output, ""), true);
    return converted;
}

bool CGenerateTKE12Page::Place(const std::vector<tarkon::tke::ConvertedFile>& files)
{
    std::string failure;
    if (!PlaceGenerated(files, failure)) {
        if (!failure.empty())
            Report(failure, !CommandLine());
        return false;
    }
    // The command line tells its own success.
    if (!CommandLine())
        Report(GeneratedText(files), true);
    return true;
}

bool CGenerateTKE12Page::Convert(const std::vector<std::string>& inputWords, const std::string& output)
{
    std::string converted = ConvertApart(inputWords, output);
    return !converted.empty() && Place({{std::move(converted), output}});
}

void CGenerateTKE12Page::TurboRestrictions(XcfChainDev* device)
{
    const std::string forced = "TKE file will be forced into Sequential Mode.\r\n";
    const std::string access = AccessMode(device);
    if (access == "SECURITY" || access == "SECKEYS" || access == "SECPRODUCT") {
        DisplayMessageBox(m_context, "The Security Operations cannot be generated in Turbo Mode.\r\n" + forced);
        m_bTurbo = false;
    } else if (access == "Slave SPI Interface Programming") {
        DisplayMessageBox(m_context,
                          "The Slave SPI Interface Operations cannot be generated in Turbo Mode.\r\n" + forced);
        m_bTurbo = false;
    } else if (access == "I2C Interface Programming") {
        DisplayMessageBox(m_context, "The I2C Interface Operations cannot be generated in Turbo Mode.\r\n" + forced);
        m_bTurbo = false;
    }
    if (IsFlashProgrammerDevice(device)) {
        DisplayMessageBox(m_context,
                          "The SPI Flash Programming Operations cannot be generated in Turbo Mode.\r\n" + forced);
        m_bTurbo = false;
        m_strModeLabel = std::string(kModeLabel) + "Sequential";
        m_strSequentialLabel = std::string(kSequentialLabel) + "Off";
        XcfProjectOption* options = m_pProject->GetOptions();
        if (EqualNoCase(Text(options->GetProgramMode()), "turbo"))
            options->SetProgramMode("sequential");
    }
    if (IsCalculateChecksumInst(device->GetOperation()) != 0) {
        DisplayMessageBox(m_context,
                          "The Calculate Checksum Operations cannot be generated in Turbo Mode.\r\n" + forced);
        m_bTurbo = false;
    }
}

bool CGenerateTKE12Page::ScanDevices(bool& algorithm, bool& passThrough, bool& skipVerify, bool& forceTurbo)
{
    const bool window = !CommandLine();
    skipVerify = !window || !m_bVerifyUsercode;
    forceTurbo = false;
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_pProject->GetChain(c);
        std::string missing = "The following device(s) does not have USERCODE:\r\n";
        for (int d = 0; chain && d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            if (!device)
                continue;
            const std::string name = Text(device->GetName());
            const char* operation = device->GetOperation();
            if (!EqualNoCase(Text(operation), "Bypass") && name != "JTAG-NOP") {
                if (name == "JTAG-SVF" || (name == "JTAG-STAPL" && window && m_bTurbo))
                    passThrough = true;
                else
                    algorithm = true;
            }
            if (!window)
                continue;
            if (m_bVerifyUsercode) {
                if (IsProgramInst(operation) == 0 && IsProgramSecureInst(operation) == 0 &&
                    IsBurstInst(operation) == 0 && IsBypassInst(operation) == 0) {
                    DisplayMessageBox(m_context, "The Verify USERCODE option is not supported in this operation.\r\n");
                    return false;
                }
                const DeviceInfo* record =
                    m_context.g_pDeviceList ? m_context.g_pDeviceList->GetDeviceWithCodeName(name.c_str()) : nullptr;
                if (record && record->GetjtagLogicalUESLength() == 0) {
                    skipVerify = true;
                    missing += name + "\r\n";
                }
            }
            if (m_bTurbo)
                TurboRestrictions(device);
            if (AccessMode(device) == "Slave SPI Interface Programming")
                m_bCompactShown = m_bCompact = true;
        }
        if (window && m_bVerifyUsercode && skipVerify)
            DisplayMessageBox(m_context, missing + "TKE file will be generate without Verify USERCODE option.\r\n");
    }
    return true;
}

bool CGenerateTKE12Page::ChainRoad()
{
    if (!m_pProject)
        return false;
    bool algorithm = false;
    bool passThrough = false;
    bool skipVerify = true;
    bool forceTurbo = false;
    if (!ScanDevices(algorithm, passThrough, skipVerify, forceTurbo))
        return false;

    std::string output = Trim(m_strOutputEdit);
    if (output.empty()) {
        DisplayMessageBox(m_context, "Please enter the TKE filename.\r\n");
        return false;
    }
    std::string second;
    if (!NameOutputs(output, second, algorithm, passThrough))
        return false;
    m_strLastFile.clear();
    m_nFileCount = 1;
    const XcfProjectOption* options = m_pProject->GetOptions();
    if (!CommandLine() && !m_bTurbo && !skipVerify && options->GetSequentialEnableDisable() == 0 &&
        EqualNoCase(Text(options->GetProgramMode()), "sequential")) {
        DisplayMessageBox(m_context, "Continue If Fail cannot be generated with the\r\n"
                                     "Sequential Enable and Disable option on in Sequential Mode.\r\n"
                                     "\r\nTKE file will be forced into Turbo Mode.\r\n");
        forceTurbo = true;
    }
    if (CommandLine()) {
        m_nMaxMemory = 64;
    } else {
        bool listed = false;
        for (const std::string& entry : tarkon::tke::RowMemoryEntries())
            listed = listed || EqualNoCase(entry, m_strMaxMemoryText);
        if (!listed) {
            DisplayMessageBox(m_context, "Max Memory size is not valid.\r\n");
            return false;
        }
        m_nMaxMemory = std::atoi(m_strMaxMemoryText.c_str());
    }
    if (Scratch().empty()) {
        Report("Failed to generate the file " + output + ".\r\n", !CommandLine());
        return false;
    }
    const std::string chainFile = Scratch() + "/" + std::filesystem::path(Stem(output)).filename().string() + ".SVF";

    // The pair goes in place together once both are made, or not at all:
    // never a new file beside an old one.
    std::vector<tarkon::tke::ConvertedFile> files;
    if (algorithm) {
        std::string made = AlgorithmFile(output, skipVerify, forceTurbo, chainFile);
        if (made.empty())
            return false;
        files.push_back({std::move(made), output});
    }
    bool result = true;
    if (passThrough) {
        tarkon::tke::PassThroughStyle style;
        style.version = 12;
        style.skipZevChains = false;
        style.staplDevices = !CommandLine() && m_bTurbo;
        style.staplFolder = Scratch();
        const auto args = platform::StopAsked() ? std::nullopt
                                                : tarkon::tke::PassThroughArguments(m_context, *m_pProject, style);
        std::string converted = args ? ConvertApart(*args, second) : std::string();
        result = !converted.empty();
        files.push_back({std::move(converted), second});
    }
    result = result && Place(files);
    m_strLastFile = algorithm ? output : second;
    m_nFileCount = algorithm && passThrough ? 2 : 1;
    return result;
}

std::string CGenerateTKE12Page::AlgorithmFile(const std::string& output, bool skipVerify, bool forceTurbo,
                                              const std::string& chainFile)
{
    const bool window = !CommandLine();
    const bool turbo = window && m_bTurbo;
    const bool compact = !window || m_bCompact;
    if (compact) {
        m_nTkeMode = !window ? 3 : 2 + (m_bCompress ? 1 : 0) + (m_bFixedPulseWidth ? 2 : 0);
        const int rc = WriteChainFile(m_pProject.get(), chainFile, forceTurbo, turbo, m_nTkeMode, window && m_bComments,
                                      m_bIncludeHeader ? tarkon::tke::CompactHeaderText() : std::string(),
                                      window && !skipVerify, true, m_nMaxMemory * 1000);
        if (rc < 0) {
            Report("Failed to generate the file " + output + ".\r\n", window);
            return std::string();
        }
        return CompactFile(output, chainFile);
    }
    m_nTkeMode = m_bFixedPulseWidth ? 1 : 0;
    if (skipVerify) {
        if (WriteChainFile(m_pProject.get(), chainFile, forceTurbo, turbo, m_nTkeMode, false, "", false, false, 0) < 0)
            return std::string();
    } else if (!WriteVerifyUsercodeChain(chainFile, forceTurbo, turbo, m_nTkeMode, [](XcfChainDev* device) {
                   return tarkon::tke::VerifyUsercodeOperation(AccessMode(device));
               })) {
        return std::string();
    }
    return ConvertApart({"-infile", chainFile}, output);
}

std::uint16_t CGenerateTKE12Page::ComputeChecksum(const unsigned char* data, std::size_t count)
{
    return bkit::Crc16Bytes(0, data, count, true);
}

std::vector<unsigned char> CGenerateTKE12Page::CompactFile(const std::vector<unsigned char>& tke)
{
    std::vector<unsigned char> file;
    file.reserve(tke.size() + 4);
    file.push_back('e');
    file.push_back(0);
    file.push_back(0);
    file.insert(file.end(), tke.begin(), tke.end());
    file.push_back(0x7F);
    const std::uint16_t crc = ComputeChecksum(file.data() + 3, file.size() - 3);
    file[1] = static_cast<unsigned char>(crc >> 8);
    file[2] = static_cast<unsigned char>(crc & 0xFF);
    return file;
}

std::string CGenerateTKE12Page::CompactFile(const std::string& output, const std::string& chainFile)
{
    // Named apart from the chain file, which may carry the output's name.
    const std::string made = Scratch() + "/compact-" + std::filesystem::path(output).filename().string();
    std::vector<unsigned char> tke;
    bool written = ReadBytes(chainFile, tke) && !tke.empty();
    std::string why;
    if (written) {
        const std::vector<unsigned char> file = CompactFile(tke);
        std::FILE* out = svfgen::OpenForWriting(made, "wb");
        written = out != nullptr && std::fwrite(file.data(), 1, file.size(), out) == file.size();
        if (out != nullptr && std::fclose(out) != 0)
            written = false;
        if (!written)
            why = std::strerror(errno);
    }
    svfgen::RemoveFile(chainFile);
    if (!written) {
        svfgen::RemoveFile(made);
        Report(FailedText(output, why), !CommandLine());
        return std::string();
    }
    return made;
}
