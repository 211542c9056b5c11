#include "programs/tarkon/shell/startup/CommandLineRun.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfCodec.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "base/Blanks.h"
#include "base/PrivateTempDir.h"
#include "base/SameFile.h"
#include "platform/system/ConsoleKey.h"
#include "platform/system/StopSignals.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/data/KeyForm.h"
#include "programs/tarkon/shell/output/Console.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/generators/embedded/SlimTkePage.h"
#include "programs/tarkon/generators/embedded/GenerateCPUEmbedded.h"
#include "programs/tarkon/generators/stapl/GenerateSTAPL.h"
#include "programs/tarkon/generators/tke/ConverterRoad.h"
#include "programs/tarkon/generators/tke/GenerateTKE12Page.h"
#include "tools/tke/SvfToTke.h"
#include "programs/tarkon/shell/startup/ChainSvfJob.h"
#include "programs/tarkon/shell/startup/ProgrammingJob.h"
#include "programs/tarkon/chainview/ChainFiles.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "programs/tarkon/shell/support/AppOptions.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace tarkon {
namespace {

constexpr const char* kAbortedText = "Process aborted by user.";

std::string Text(const char* s)
{
    return s ? std::string(s) : std::string();
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Test for ZEV chains: -2 when the only chain is one, else 0 (a mixed
// chain's ZEV part is left out by the builders).
int CheckZevChains(ShellContext& c, XcfProject& project)
{
    for (int i = 0; i < project.GetChainCount(); ++i) {
        XcfChain* chain = project.GetChain(i);
        if (!chain || Text(chain->GetComm()) != "ZEV")
            continue;
        if (project.GetChainCount() == 1) {
            DisplayMessage(c, "\nThis is a ZEV Chain. Cannot comtinue.\n");
            NoteRunEnding(c, "This is a ZEV Chain. Cannot comtinue.");
            return kExitChainMismatch;
        }
        DisplayMessage(c, "This is a Mixed Chain. ZEV chain will be ignored.\n");
        return 0;
    }
    return 0;
}

// The keys of -encryption serve the files built from a chain file as they
// serve its run: a device whose operation takes a key gets the given one, in
// the form the key dialog stores, in place of the question the command line
// cannot answer.
void ApplyCommandLineKeys(const ShellContext& c, const CommandLineSettings& s, XcfProject& project)
{
    if (!c.g_bCmdChainFileInput || (s.g_strCmdEncryptionKey.empty() && s.g_strCmdProtectKey.empty()))
        return;
    constexpr std::size_t kSecurityKeyBytes = 16, kProtectKeyBytes = 8;
    for (int i = 0; i < project.GetChainCount(); ++i) {
        XcfChain* chain = project.GetChain(i);
        for (int d = 0; chain && d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            if (!device || !device->GetDeviceOption())
                continue;
            const char* operation = device->GetOperation();
            const char* family = device->GetFamily();
            const bool dunor = IsDunorFamily(family) != 0;
            const bool takesKey = !s.g_strCmdEncryptionKey.empty() && IsOperationNeedEncryptKey(operation);
            const bool takesProtect = !s.g_strCmdProtectKey.empty() && (dunor || IsJuvo2Family(family)) &&
                                      IsOperationNeedFlashProtect(operation);
            if (!takesKey && !takesProtect)
                continue;
            XcfDevOption* options = device->GetDeviceOption();
            SecurityOption* option = options->GetSecurityOption();
            if (!option)
                option = options->NewSecurityOption();
            if (!option)
                continue;
            if (takesKey) {
                if (dunor)
                    option->SetOriginalSecurityKey(s.g_strCmdEncryptionKey.c_str());
                option->SetSecurityKey(StoredKeyForm(s.g_strCmdEncryptionKey, kSecurityKeyBytes, dunor).c_str());
            }
            if (takesProtect) {
                option->SetProtectKey(StoredKeyForm(s.g_strCmdProtectKey, kProtectKeyBytes, false).c_str());
                option->SetSecurityKeyDisplay(0);
            }
        }
    }
}

// Refuses an output that names the chain or a file a device of it reads, as an
// input that cannot be read: the build would replace what it reads.
int RefuseOutputOverData(ShellContext& c, const std::string& chainFile, XcfProject& project,
                         const std::vector<std::string>& outputs)
{
    const std::vector<std::string> inputs = GenerationInputs(chainFile, &project);
    for (const std::string& output : outputs) {
        if (const std::string text = OutputOverInputText(output, inputs); !text.empty()) {
            DisplayMessage(c, "\r\n" + text + "\r\n");
            NoteRunEnding(c, text);
            return kExitFileMissing;
        }
    }
    return 0;
}

// "File <name>: Cannot Open the file to write." and why.
void ReportUnwritable(ShellContext& c, const std::string& path, const std::string& why)
{
    std::string text = "File " + path + ": Cannot Open the file to write.\r\n";
    if (!why.empty())
        text += why + "\r\n";
    DisplayMessage(c, text + "\r\n");
    NoteRunEnding(c, text, EndingLines::kAll);
}

void ReportUnwritable(ShellContext& c, const std::string& path, const platform::AtomicFile& out)
{
    ReportUnwritable(c, path, out.GetError());
}

// Asks before an existing output file is replaced (message mode only). The
// answer is read from the terminal or from what is piped in (`echo y |`);
// at the end of the input it is No, and Ctrl-C stops the run. Then proves the file writable without
// changing it.
int AskBeforeOverwriting(ShellContext& c, const std::string& path, int refusedCode, int openFailCode)
{
    // A file in use is refused, not asked about.
    if (const std::string refusal = platform::AtomicFile::InUse(path); !refusal.empty()) {
        const std::string text = "Error:  " + refusal;
        DisplayMessage(c, "\r\n" + text + "\r\n");
        NoteRunEnding(c, text);
        return kExitOutputFile;
    }
    // A device or FIFO loses nothing: only a file is asked for.
    std::error_code ec;
    if (c.g_bConsoleOutput && std::filesystem::is_regular_file(path, ec)) {
        DisplayMessage(c, "\n" + path + ": This file already exists\nOverwrite existing file(y/n)?");
        int key = -1;
        do
            key = platform::ReadAnswerKey(c.consoleIn);
        while (key >= 0 && !std::isprint(key));
        if (key == platform::kConsoleStopped) {
            DisplayMessage(c, "\r\n" + std::string(kAbortedText) + "\r\n");
            NoteRunEnding(c, kAbortedText);
            return kExitVerifyFailed;
        }
        if (key < 0 || std::toupper(key) != 'Y') {
            DisplayMessage(c, "\nProcess Error.Cannot continue.\r\n");
            return refusedCode;
        }
    }
    platform::AtomicFile probe;
    if (!probe.OpenForPath(path)) {
        ReportUnwritable(c, path, probe);
        return openFailCode;
    }
    return 0;
}

// Puts a built output in place, and only then shows the builder's success
// lines that waited in `held`; a failed write shows only the failure. A run
// that a stop signal ended keeps the older file; the job reports the stop.
int PlaceOutput(ShellContext& c, platform::AtomicFile& out, HeldSuccess& held, const std::string& path, int rc,
                int failCode)
{
    if (!PlaceRunOutputs([&out] { return out.Commit(); })) {
        if (RunStopped())
            return rc;
        ReportUnwritable(c, path, out);
        return failCode;
    }
    held.Release();
    DisplayMessage(c, "\nFile: " + path + " built\n");
    return rc;
}

int RunSvfOutput(ShellContext& c, CommandLineSettings& s)
{
    ChainRead chain = ReadChainFile(c, s.g_strChainFile, kExitSvfBuild, s.g_nCmdProcessType == 1);
    if (!chain.project)
        return chain.code;
    ApplyCommandLineKeys(c, s, *chain.project);
    int rc = RefuseOutputOverData(c, s.g_strChainFile, *chain.project, {s.g_strCmdOutputFile});
    if (rc < 0 || (rc = CheckZevChains(c, *chain.project)) < 0)
        return rc;
    if ((rc = AskBeforeOverwriting(c, s.g_strCmdOutputFile, kExitSvfBuild, kExitSvfBuild)) < 0)
        return rc;

    platform::AtomicFile out;
    if (!out.OpenForPath(s.g_strCmdOutputFile)) {
        ReportUnwritable(c, s.g_strCmdOutputFile, out);
        return kExitSvfBuild;
    }
    ChainSvfRequest request;
    request.chainFile = s.g_strChainFile;
    request.svfFile = out.GetPath();
    request.svfName = s.g_strCmdOutputFile;
    request.svfKind = s.g_nCmdSvfKind;
    request.maxRowBits = s.g_nCmdSvfMaxRowBits;
    request.turbo = s.g_nCmdProcessType == 1;
    request.showResult = request.turbo ? 0 : 1;
    HeldSuccess held(c);
    // The build holds the long chain once: the engine takes the one read.
    rc = BuildChainSvf(c, chain.Release(), request);
    if (rc < 0)
        return rc;
    return PlaceOutput(c, out, held, s.g_strCmdOutputFile, rc, kExitSvfBuild);
}

// Some device of a JTAG chain belongs to a family that has a STAPL form.
bool HasStaplFamily(const ShellContext& c, XcfProject& project)
{
    for (int i = 0; c.g_pDeviceList && i < project.GetChainCount(); ++i) {
        XcfChain* chain = project.GetChain(i);
        if (!chain || Text(chain->GetComm()) != "JTAG")
            continue;
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            const FamilyList* family = device ? c.g_pDeviceList->GetFamily(device->GetFamily()) : nullptr;
            if (family && family->IsSTAPLSupport())
                return true;
        }
    }
    return false;
}

int RunStaplOutput(ShellContext& c, CommandLineSettings& s)
{
    ChainRead chain = ReadChainFile(c, s.g_strChainFile, kExitStaplBuild);
    if (!chain.project)
        return chain.code;
    ApplyCommandLineKeys(c, s, *chain.project);
    if (!HasStaplFamily(c, *chain.project)) {
        const std::string text =
            "The xcf file contains the chain of devices or\r\nthe device does not support STAPL. Cannot continue.\r\n";
        DisplayMessage(c, text);
        NoteRunEnding(c, text, EndingLines::kAll);
        return kExitNotServed;
    }
    int rc = RefuseOutputOverData(c, s.g_strChainFile, *chain.project, {s.g_strCmdOutputFile});
    if (rc < 0 || (rc = CheckZevChains(c, *chain.project)) < 0)
        return rc;
    if ((rc = AskBeforeOverwriting(c, s.g_strCmdOutputFile, kExitStaplBuild, kExitStaplBuild)) < 0)
        return rc;
    platform::AtomicFile out;
    if (!out.OpenForPath(s.g_strCmdOutputFile)) {
        ReportUnwritable(c, s.g_strCmdOutputFile, out);
        return kExitStaplBuild;
    }
    CGenerateSTAPLDlg engine(c);
    engine.m_strXcfFile = s.g_strChainFile;
    engine.SetProject(chain.project);
    engine.m_strOutputName = s.g_strCmdOutputFile;
    engine.m_bACA = s.g_bCmdCompress ? 1 : 0;
    engine.m_bPrint = s.g_bCmdStaplPrint ? 1 : 0;
    engine.m_bSkipVerify = s.g_bCmdStaplVerify ? 0 : 1;
    // The chain's own program mode chooses, unless the command line does.
    const char* mode = chain.project->GetOptions()->GetProgramMode();
    const bool turbo =
        s.g_nCmdProcessType == 1 || (s.g_nCmdProcessType == 0 && mode != nullptr && std::string(mode) == "TURBO");
    HeldSuccess held(c);
    rc = turbo ? engine.BuildTurboChainSTAPL(out.GetPath().c_str(), 1)
               : engine.BuildSequentialChainSTAPL(out.GetPath().c_str(), 1);
    engine.DeleteTempFiles();
    if (rc < 0)
        return kExitStaplBuild;
    return PlaceOutput(c, out, held, s.g_strCmdOutputFile, rc, kExitStaplBuild);
}

// The Slim TKE pair of a chain file (the parser names the files when the
// command line does not); the data file only when the chain needs one.
int RunSlimOutput(ShellContext& c, CommandLineSettings& s)
{
    embedded::CGenerateSlimTKE1Page page(c);
    if (c.g_bCmdLegacyChainInput) {
        // The page takes the chain the legacy file describes.
        ChainRead chain = ReadChainFile(c, s.g_strChainFile, kExitTkeBuild);
        if (!chain.project)
            return chain.code;
        page.SetSourceFile(s.g_strChainFile.c_str(), false);
        page.UseProject(chain.project);
    } else {
        page.SetSourceFile(s.g_strChainFile.c_str(), true);
    }
    if (!page.m_pProject)
        return kExitTkeBuild;
    const std::string algo = s.g_strCmdOutputFile;
    const std::string data = page.m_bDataFile ? s.g_strCmdSlimDataFile : "";
    if (const int rc = RefuseOutputOverData(c, s.g_strChainFile, *page.m_pProject, {algo, data}); rc < 0)
        return rc;
    for (const std::string& path : {algo, data}) {
        if (path.empty())
            continue;
        if (const int rc = AskBeforeOverwriting(c, path, kExitTkeBuild, kExitTkeBuild); rc < 0)
            return rc;
    }
    page.SetAlgoFile(algo.c_str());
    page.SetDataFile(data.c_str());
    page.m_strVersion = s.g_strCmdSlimVersion;
    page.m_bHex = s.g_bCmdSlimHex ? 1 : 0;
    page.m_bCompress = s.g_bCmdCompress ? 1 : 0;
    // A failed build is no success for the caller.
    return page.Generate() == 1 ? 0 : kExitTkeBuild;
}

template <typename F>
void ForEachNonZevDevice(XcfProject& project, F f)
{
    for (int i = 0; i < project.GetChainCount(); ++i) {
        XcfChain* chain = project.GetChain(i);
        if (!chain || Text(chain->GetComm()) == "ZEV")
            continue;
        for (int d = 0; d < chain->GetDeviceCount(); ++d)
            if (XcfChainDev* device = chain->GetDevice(d))
                f(device);
    }
}

// A legacy chain has no pass-through SVF device and no compact form: its
// TKE file is always converted from its SVF file.
bool IsCompactTke12(const ShellContext& c, const CommandLineSettings& s)
{
    return !c.g_bCmdLegacyChainInput && s.g_nCmdTkeVersion == 5 && s.g_bCmdTke12Compact;
}

bool HasPassThroughDevice(const ShellContext& c, XcfProject& project)
{
    bool found = false;
    if (!c.g_bCmdLegacyChainInput)
        ForEachNonZevDevice(project, [&](XcfChainDev* d) { found = found || tke::IsPassThroughSvfDevice(d); });
    return found;
}

// The output without its extension.
std::string OutputBase(const std::string& output)
{
    const std::size_t dot = output.rfind('.');
    return dot == std::string::npos ? output : output.substr(0, dot);
}

// The files a TKE build through the converters writes: the output, or for
// a chain with a pass-through SVF device the pair named after it.
std::vector<std::string> TkeOutputFiles(const std::string& output, bool passThrough)
{
    if (!passThrough)
        return {output};
    const std::string base = OutputBase(output);
    return {base + "1.tke", base + "2.tke"};
}

// The compact TKE 12 file, straight from the SVF generation engine.
int RunCompactTke12(ShellContext& c, CommandLineSettings& s, XcfProject& project)
{
    CGenerateTKE12Page page(c);
    page.SetSourceFile(s.g_strChainFile.c_str(), true);
    // The page builds from the chain it read itself.
    if (XcfProject* own = page.GetProject())
        ApplyCommandLineKeys(c, s, *own);
    const std::string& output = s.g_strCmdOutputFile;
    int rc = RefuseOutputOverData(c, s.g_strChainFile, project, {output});
    if (rc < 0 || (rc = AskBeforeOverwriting(c, output, kExitTkeBuild, kExitSvfBuild)) < 0)
        return rc;
    if (tke::CheckCompactChain(c, project) < 0)
        return kExitTkeBuild;
    page.m_strSourceType = kTkeSourceTypes[0];
    page.m_bIncludeHeader = s.g_bCmdTke12Header;
    page.m_strOutputEdit = output;
    if (!page.GenerateFiles()) {
        if (!RunStopped())
            DisplayMessage(c, "\r\nBuild Chain TKE File: Unsuccessful.\r\n");
        return kExitTkeBuild;
    }
    DisplayMessage(c, "The file " + output + " generated successfully.\r\n");
    return 0;
}

int RunTkeOutput(ShellContext& c, CommandLineSettings& s)
{
    // TKE 8 holds no header or trailer scans, so it is converted from a
    // turbo SVF file: a legacy chain, whose program mode only the command
    // line gives, is built turbo for it unless sequential was asked for.
    const bool turbo =
        s.g_nCmdProcessType == 1 || (c.g_bCmdLegacyChainInput && s.g_nCmdProcessType == 0 && s.g_nCmdTkeVersion == 1);
    ChainRead chain = ReadChainFile(c, s.g_strChainFile, kExitTkeBuild, turbo);
    if (!chain.project)
        return chain.code;
    XcfProject& project = *chain.project;
    ApplyCommandLineKeys(c, s, project);
    int rc = CheckZevChains(c, project);
    if (rc < 0)
        return rc;
    const bool legacy = c.g_bCmdLegacyChainInput;
    if (IsCompactTke12(c, s))
        return RunCompactTke12(c, s, project);

    const std::string& output = s.g_strCmdOutputFile;
    const std::string base = OutputBase(output);
    const bool passThrough = HasPassThroughDevice(c, project);
    const std::vector<std::string> outputs = TkeOutputFiles(output, passThrough);
    const std::string& first = outputs.front();
    if ((rc = RefuseOutputOverData(c, s.g_strChainFile, project, outputs)) < 0)
        return rc;
    // The pair's second file would replace its first.
    if (passThrough && bkit::IsSameTarget(outputs[0], outputs[1])) {
        const std::string text = "Error:  " + bkit::SameFileText("output", outputs[1], "output", outputs[0]);
        DisplayMessage(c, "\r\n" + text + "\r\n");
        NoteRunEnding(c, text);
        return kExitOutputFile;
    }
    for (const std::string& path : outputs)
        if ((rc = AskBeforeOverwriting(c, path, kExitTkeBuild, kExitSvfBuild)) < 0)
            return rc;

    // A legacy chain's program mode is the one it was read with above.
    const bool sequential = EqualNoCase(Text(project.GetOptions()->GetProgramMode()), "SEQUENTIAL");
    if (sequential && s.g_nCmdTkeVersion == 1) {
        const std::string text = "TKE8 must be generated in turbo mode.\nPlease update the input file to turbo mode.\n";
        DisplayMessage(c, text);
        NoteRunEnding(c, text, EndingLines::kAll);
        return kExitTkeBuild;
    }
    // Known before the chain's SVF file is built, which may take long.
    if (sequential && tke::CheckSequentialHeaders(c, project, ::tke::kDefaultRowLimit) < 0) {
        DisplayMessage(c, "\r\nBuild Chain TKE File: Unsuccessful.\r\n");
        return kExitTkeBuild;
    }
    const bkit::PrivateTempDir temp("tarkon");
    const platform::RemovedOnStop tempOnStop(temp.Path());
    if (temp.Path().empty()) {
        ReportUnwritable(c, output, std::string());
        return kExitSvfBuild;
    }
    const std::string svf = temp.Path() + "/" + std::filesystem::path(base).filename().string() + ".svf";
    ChainSvfRequest request;
    request.chainFile = s.g_strChainFile;
    request.svfFile = svf;
    request.svfName = base + ".svf";
    request.turbo = !sequential;
    request.showResult = legacy && sequential ? 1 : 0;
    {
        // The chain's SVF file is the converter's input, not the user's
        // output: its success is no line of the run (its failure is).
        const HeldSuccess intermediate(c);
        rc = BuildChainSvf(c, project, request);
    }
    if (rc < 0)
        return kExitTkeBuild;

    const int version = s.g_nCmdTkeVersion + 7;
    const tke::Converter& conv = *tke::ConverterOf(version);
    const std::string program = tke::ConverterPath(c, conv);
    if (access(program.c_str(), X_OK) != 0) {
        DisplayMessage(c, "\r\nError running \r\n" + program + ".");
        NoteRunEnding(c, "Error running " + program + ".");
        return kExitTkeBuild;
    }
    std::vector<std::string> args;
    if (conv.inputOption)
        args.push_back(conv.inputOption);
    args.push_back(svf);
    if (s.g_nCmdTkeVersion == 5 && s.g_bCmdTke12Header) {
        args.push_back("-header");
        args.push_back(tke::ConverterHeaderText(c));
    }
    // The converters write into the private folder, and their files replace
    // the targets only when the converters ended with 0: a pair's two
    // together once the second is converted too, the first alone where the
    // second could not be. A stop in either conversion, or before the files
    // go, keeps every older file.
    std::vector<tke::ConvertedFile> files;
    if (std::string converted = tke::ConvertApart(c, program, args, conv.outputOption, first, temp.Path());
        !converted.empty())
        files.push_back({std::move(converted), first});
    rc = files.empty() ? kExitTkeBuild : 0;
    if (rc == 0 && passThrough && !RunStopped()) {
        tke::PassThroughStyle style;
        style.version = version;
        style.bypassWord = version >= 10;
        const auto passArgs = tke::PassThroughArguments(c, project, style);
        std::string second =
            passArgs ? tke::ConvertApart(c, program, *passArgs, conv.outputOption, outputs[1], temp.Path()) : "";
        if (second.empty())
            rc = kExitTkeBuild;
        else
            files.push_back({std::move(second), outputs[1]});
    }
    if (!files.empty()) {
        std::string failed, why;
        if (!tke::PlaceConvertedTogether(files, &failed, &why)) {
            // A file that cannot be put in place says why.
            if (!why.empty() && !RunStopped())
                ReportUnwritable(c, failed, why);
            rc = kExitTkeBuild;
        }
    }
    if (rc < 0) {
        if (!RunStopped() || OutputsPlaced())
            DisplayMessage(c, "\r\nBuild Chain TKE File: Unsuccessful.\r\n");
        return rc;
    }
    if (legacy) {
        DisplayMessage(c, "\nFile: " + output + " built\n");
        return 0;
    }
    std::string report = "\r\nBuild Chain TKE File: Successful.\r\n" + std::to_string(outputs.size()) +
                         " file(s) created.\r\n";
    for (const std::string& path : outputs)
        report += path + "\r\n";
    DisplayMessage(c, report);
    return 0;
}

int RunCpuOutput(ShellContext& c, CommandLineSettings& s)
{
    ChainRead chain = ReadChainFile(c, s.g_strChainFile, kExitCpuBuild);
    if (!chain.project)
        return chain.code;
    if (const int rc = RefuseOutputOverData(c, s.g_strChainFile, *chain.project, {s.g_strCmdOutputFile}); rc < 0)
        return rc;
    return embedded::GenerateCpuEmbeddedFromCommandLine(c, *chain.project, s.g_strCmdOutputFile);
}

} // namespace

ChainRead::ChainRead() = default;

std::unique_ptr<XcfProject> ChainRead::Release()
{
    project = nullptr;
    return legacy ? std::move(legacy) : codec ? codec->ReleaseXCF() : nullptr;
}

ChainRead::ChainRead(ChainRead&&) noexcept = default;
ChainRead::~ChainRead() = default;

namespace {

ChainRead ImportLegacyChain(ShellContext& c, const std::string& path, bool turbo, bool report)
{
    ChainRead read;
    read.legacy = std::make_unique<XcfProject>();
    XcfProject& project = *read.legacy;
    project.SetVersion("18.0.2");
    project.SetComment("");
    XcfProjectOption* o = project.GetOptions();
    o->SetProgramMode(turbo ? "TURBO" : "SEQUENTIAL");
    o->SetProcessType("ENTIRED CHAIN");
    o->SetOperationOverride("No Override");
    o->SetStartTAP("TLR");
    o->SetEndTAP("TLR");
    o->SetAvoidTLR(0);
    o->SetContinueOnError(0);
    o->SetDisableCheckConfig(0);
    o->SetSequentialEnableDisable(0);
    o->SetDeglitch(1);
    o->SetVerifyUsercode(0);
    o->SetParityCheck(1);
    const int rc = ImportDldFile(c, std::string(bkit::TrimSpace(path)), &project);
    if (rc < 0) {
        const std::string text = chainview::ImportFailureText(path);
        if (report) {
            DisplayMessage(c, text);
            NoteRunEnding(c, text);
        }
        read.legacy.reset();
        read.code = rc;
        return read;
    }
    ResolveChainDataFiles(project, path);
    read.project = read.legacy.get();
    return read;
}

ChainRead ReadChain(ShellContext& c, const std::string& path, int failureCode, bool turbo, bool report)
{
    if (IsImportFile(path))
        return ImportLegacyChain(c, path, turbo, report);
    ChainRead read;
    read.codec = std::make_unique<XcfCodec>();
    XcfCodec& codec = *read.codec;
    codec.SetWorkingDir(c.g_strWorkingDir.c_str());
    int rc = codec.InitXCFFile(path.c_str(), c.g_strStartDir.c_str(), "READ");
    if (rc < 0) {
        if (report) {
            DisplayMessage(c, "\r\nXCF file: " + path + " cannot be opened.\r\n");
            NoteRunEnding(c, "XCF file: " + path + " cannot be opened.");
        }
        read.code = rc;
        return read;
    }
    codec.UseDOM(0);
    rc = codec.Read();
    codec.CloseFile();
    if ((rc < 0 || !codec.GetXCF()) && !report) {
        read.code = failureCode;
        return read;
    }
    if (rc < 0 || !codec.GetXCF()) {
        std::string text = "\r\nXCF file: " + path + " is invalid.\r\n";
        ErrorHandler* errors = codec.GetErrorHandler();
        for (int i = 0; errors && i < errors->GetNumberOfErrorOccured(); ++i)
            text += Text(errors->GetErrorOccured(i)) + "\n";
        DisplayMessage(c, text);
        // The run's last word: the file and its first fault.
        const std::string first = errors && errors->GetNumberOfErrorOccured() > 0 ? Text(errors->GetErrorOccured(0)) : "";
        NoteRunEnding(c, "XCF file: " + path + " is invalid.\n" + first.substr(0, first.find('\n')), EndingLines::kAll);
        read.code = failureCode;
        return read;
    }
    read.project = codec.GetXCF();
    ResolveChainDataFiles(*read.project, path);
    return read;
}

} // namespace

ChainRead ReadChainFile(ShellContext& c, const std::string& path, int failureCode, bool turbo)
{
    return ReadChain(c, path, failureCode, turbo, true);
}

std::vector<std::string> RunInputFiles(ShellContext& c, const std::string& chainFile)
{
    std::vector<std::string> files = {chainFile};
    const ChainRead chain = ReadChain(c, chainFile, kExitFileInvalid, false, false);
    if (chain.project)
        for (std::string& file : ChainInputFiles(*chain.project))
            files.push_back(std::move(file));
    return files;
}

std::vector<std::string> RunOutputFiles(ShellContext& c, const CommandLineSettings& s)
{
    std::vector<std::string> files;
    if (s.g_nCmdTkeVersion != 0 && !IsCompactTke12(c, s) && !c.g_bCmdLegacyChainInput) {
        const ChainRead chain = ReadChain(c, s.g_strChainFile, kExitFileInvalid, false, false);
        files = TkeOutputFiles(s.g_strCmdOutputFile, chain.project && HasPassThroughDevice(c, *chain.project));
    } else {
        files = {s.g_strCmdOutputFile, s.g_strCmdSlimDataFile};
    }
    files.erase(std::remove(files.begin(), files.end(), std::string()), files.end());
    return files;
}

bool IsProgrammingJob(const ShellContext&, const CommandLineSettings& s)
{
    return s.g_nCmdSvfKind == 0 && s.g_nCmdTkeVersion == 0 && !s.g_bCmdSlimOutput &&
           !s.g_bCmdCpuOutput && !s.g_bCmdStaplOutput;
}

int RunCommandLineJob(ShellContext& c, CommandLineSettings& s)
{
    ForgetOutputsPlaced();
    int code = 0;
    if (IsProgrammingJob(c, s)) {
        code = RunProgrammingJob(c, s);
    } else if (c.g_bCmdLegacyChainInput && (s.g_bCmdCpuOutput || s.g_bCmdStaplOutput)) {
        const std::string text = "CPU and STAPL files are generated from chain files (.xcf) only. Cannot continue.";
        DisplayMessage(c, "\r\n" + text + "\r\n");
        NoteRunEnding(c, text);
        code = kExitWrongOutputType;
    } else if (s.g_nCmdSvfKind != 0) {
        code = RunSvfOutput(c, s);
    } else if (s.g_nCmdTkeVersion != 0) {
        code = RunTkeOutput(c, s);
    } else if (s.g_bCmdSlimOutput) {
        code = RunSlimOutput(c, s);
    } else if (s.g_bCmdCpuOutput) {
        code = RunCpuOutput(c, s);
    } else {
        code = RunStaplOutput(c, s);
    }
    // A run that a signal stopped did not end as asked: it never reports
    // success, and a file build, wherever it stopped and whatever its
    // builder returned, ends as the user's abort. A stop that came once the
    // outputs were in place found the build done.
    const bool fileBuild = !IsProgrammingJob(c, s);
    if (RunStopped() && !OutputsPlaced() && (code >= 0 || fileBuild)) {
        if (c.runEnding != kAbortedText) {
            DisplayMessage(c, "\r\n" + std::string(kAbortedText) + "\r\n");
            NoteRunEnding(c, kAbortedText);
        }
        code = kExitVerifyFailed;
    }
    s.g_nExitCode = code;

    // The end of every run.
    s.g_nViewAction = 2;
    s.g_strChainFile.clear();
    c.g_bCmdChainFileInput = false;
    c.g_bCmdLegacyChainInput = false;
    s.g_nCmdProcessType = 0;
    s.g_nCmdSvfKind = 0;
    s.g_nCmdTkeVersion = 0;
    s.g_bCmdSlimOutput = false;
    s.g_bCmdCpuOutput = false;
    s.g_bCmdStaplOutput = false;
    s.g_bCmdUsbPortGiven = false;
    return code;
}

} // namespace tarkon
