/*
 * Turns a chain project, or an SVF file the user names, into TKE files for versions 11, 10, 9 and
 * 8, with one class steered by a table row per version. GenerateFiles hands two roads to TakeRoad:
 * the SVF road converts the named file, while the chain road scans the devices, writes a chain SVF
 * into the scratch folder and converts that, then converts pass-through devices into a second
 * file. Each conversion goes through ConvertApart into scratch, and Place then puts the finished
 * files at their output names. Refusals made before that point report themselves and return false.
 * The last file name and the file count are shared state, updated once the early checks have
 * passed.
 */
#include "programs/tarkon/generators/tke/GenerateTKEPages.h"

#include <unistd.h>

#include <filesystem>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "platform/system/StopSignals.h"
#include "programs/tarkon/generators/tke/ConverterRoad.h"
#include "programs/tarkon/generators/tke/GenerateTKE12Page.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/OperationRules.h"

using tarkon::tke::EqualNoCase;
using tarkon::tke::Stem;
using tarkon::tke::Trim;

namespace {

// Turns a null C string into an empty one, so the text can be compared or joined without a null
// test at each use.
std::string Text(const char* s)
{
    return s ? std::string(s) : std::string();
}

// The flags after the two names are verifyUsercode, loop, comment and turboFixed. The TKE 10 row
// (true, true, false, false) therefore has the Verify USERCODE and loop boxes, but no comment box
// and a free Turbo box. Row order matters: the first row is the fallback for an unknown version.
const TkePageVersion kVersions[] = {
    {11, 969, "TKE 11", "TarkonE V11", true, true, true, false},
    {10, 971, "TKE 10", "TarkonE V10", true, true, false, false},
    {9, 976, "TKE 9", "TarkonE V9", false, false, false, false},
    {8, 978, "TKE 8", "TarkonE V8", false, false, false, true},
};

} // namespace

// An unlisted version, say 7, gets the TKE 11 row. The reference points into a static table, so a
// page may keep it for its whole life.
const TkePageVersion& TkePageVersionOf(int version)
{
    for (const TkePageVersion& v : kVersions)
        if (v.version == version)
            return v;
    return kVersions[0];
}

CGenerateTKEVersionPage::CGenerateTKEVersionPage(tarkon::ShellContext& context, int version)
    : CGenerateBasePage(context, TkePageVersionOf(version).dialogId), m_version(TkePageVersionOf(version))
{
}

// Only a failed LoadSource stops the page. A chain this version can't take is reported in a box
// and in the log, yet the page still opens, so another source can be chosen.
bool CGenerateTKEVersionPage::OnInitDialog()
{
    if (!LoadSource())
        return false;
    // Zero means the option is on, hence the reversed-looking words. ChainRoad tests for the same
    // zero before it forces Turbo.
    m_strSequentialLabel = std::string("Sequential Enable and Disable Status: ") +
                           (m_pProject->GetOptions()->GetSequentialEnableDisable() ? "Off" : "On");
    m_strSourceType = kTkeSourceTypes[0];
    m_strSourceEdit = m_strSourceFile;
    m_strOutputEdit = DeriveTkeFileName();
    m_bTurbo = true;
    if (m_version.turboFixed) {
        m_strModeLabel = "Programming Mode: Turbo";
        m_bTurboEnabled = false;
    } else {
        OnTurboClicked();
    }
    m_bCompress = true;
    std::string message;
    if (!CheckChain(message)) {
        DisplayMessageBox(m_context, message);
        DisplayMessage(m_context, message + "\r\n");
    }
    return true;
}

// With the box set the label reads Turbo; with it clear the label follows the project's own mode,
// where anything but "turbo", in any case, reads Sequential. Without a project the label stays as
// it was.
void CGenerateTKEVersionPage::OnTurboClicked()
{
    if (m_version.turboFixed)
        return;
    if (m_bTurbo) {
        m_strModeLabel = "Programming Mode: Turbo";
        return;
    }
    if (!m_pProject)
        return;
    const bool turbo = EqualNoCase(Text(m_pProject->GetOptions()->GetProgramMode()), "turbo");
    m_strModeLabel = std::string("Programming Mode: ") + (turbo ? "Turbo" : "Sequential");
}

// Choosing the type already shown returns early, so names the user has entered survive. A real
// change drops the source and derives a new output name.
void CGenerateTKEVersionPage::OnSourceTypeChanged(const std::string& type)
{
    if (type == m_strSourceType)
        return;
    m_strSourceType = type;
    m_strSourceFile.clear();
    m_strSourceEdit.clear();
    m_strOutputEdit = DeriveTkeFileName();
    if (m_version.turboFixed)
        return;
    const bool chain = type == kTkeSourceTypes[0];
    // Turbo and Verify USERCODE can be changed for a chain source only. Just the enabled flags
    // move here; the boxes keep their values.
    m_bTurboEnabled = chain;
    if (m_version.verifyUsercode)
        m_bVerifyEnabled = chain;
}

// Looks at the project's first chain only, and the first device that fails supplies the message. A
// missing project, chain or device is no objection. ScanDevices walks every chain later with its
// own tests.
bool CGenerateTKEVersionPage::CheckChain(std::string& message)
{
    const std::string name = m_version.caption;
    XcfChain* chain = m_pProject && m_pProject->GetChainCount() > 0 ? m_pProject->GetChain(0) : nullptr;
    for (int d = 0; chain && d < chain->GetDeviceCount(); ++d) {
        XcfChainDev* device = chain->GetDevice(d);
        if (!device)
            continue;
        const char* operation = device->GetOperation();
        // Version 11 turns flash programmers away here; ScanDevices does it for version 10 and
        // below, with different wording.
        if (m_version.version == 11 && IsFlashProgrammerDevice(device)) {
            message = "TKE 11 does not support SPI Flash Programming.";
            return false;
        }
        if (IsFlashInst(operation)) {
            message = name + " does not support Flash instructions.";
            return false;
        }
        if (m_version.version <= 9 && IsBurstInst(operation) != 0) {
            message = name + " does not support JTAG Burst(Fast).";
            return false;
        }
        if (!Text(device->GetDeviceOption()->GetIOLVDS()).empty()) {
            message = name + " does not support LVDS.";
            return false;
        }
    }
    return true;
}

// Always returns false, so a caller can refuse and leave in one return statement. The box is shown
// either way; toLog adds the log.
bool CGenerateTKEVersionPage::Refuse(const std::string& text, bool toLog)
{
    if (toLog)
        DisplayMessage(m_context, text);
    DisplayMessageBox(m_context, text);
    return false;
}

// Some converters want an option word before the input file. Where the table has none, the file
// name stands alone.
std::vector<std::string> CGenerateTKEVersionPage::InputWords(const std::string& file) const
{
    const tarkon::tke::Converter* converter = tarkon::tke::ConverterOf(m_version.version);
    if (converter && converter->inputOption)
        return {converter->inputOption, file};
    return {file};
}

bool CGenerateTKEVersionPage::GenerateFiles()
{
    if (!CGenerateBasePage::GenerateFiles())
        return false;
    // The last files are forgotten only once this generation goes ahead:
    // a refusal (No to an overwrite question) leaves them for Run and
    // TKE2HEX, since nothing has been written over them.
    return TakeRoad([this] { return ChainRoad(); }, [this] { return SvfRoad(); });
}

// Both names are checked before the last-file record is touched, so a refusal leaves the earlier
// record in place. Once conversion has been tried the record names the new output, whatever the
// result.
bool CGenerateTKEVersionPage::SvfRoad()
{
    const std::string source = Trim(m_strSourceEdit);
    if (source.empty())
        return Refuse("Please enter the SVF filename.\r\n", false);
    const std::string output = Trim(m_strOutputEdit);
    if (output.empty())
        return Refuse("Please enter the TKE filename.\r\n", false);
    // The converter's file replaces the output: never the SVF file it reads.
    if (svfgen::RefuseOutputs(m_context, {output}, tarkon::GenerationInputs(source, nullptr)))
        return false;
    const bool result = Convert(InputWords(source), output);
    m_strLastFile = output;
    m_nFileCount = 1;
    return result;
}

// The input words go last because the output option and name are supplied separately to
// ConvertToScratch. On TKE 10 with compression off and both loop and comment set, the words are
// -f, -l and then the input: a flag whose box the version lacks is ignored.
bool CGenerateTKEVersionPage::BuildConverterCommand(const std::vector<std::string>& inputWords, std::string& program,
                                                    std::vector<std::string>& args)
{
    program = tarkon::tke::ConverterPath(m_context, *tarkon::tke::ConverterOf(m_version.version));
    if (access(program.c_str(), X_OK) != 0)
        return Refuse("Error running " + program, true);
    args.clear();
    if (!m_bCompress)
        args.push_back("-f");
    if (m_version.loop && m_bLoop)
        args.push_back("-l");
    if (m_version.comment && m_bComment)
        args.push_back("-comment");
    args.insert(args.end(), inputWords.begin(), inputWords.end());
    return true;
}

void CGenerateTKEVersionPage::Say(const std::string& text)
{
    DisplayMessage(m_context, text);
    DisplayMessageBox(m_context, text);
}

// An empty result means no file. A missing converter has already been reported by
// BuildConverterCommand, and a stop asked for by the user ends quietly, so the failure text is
// kept for a conversion that really went wrong.
std::string CGenerateTKEVersionPage::ConvertApart(const std::vector<std::string>& inputWords,
                                                  const std::string& output)
{
    // A stopped generation starts no further conversion.
    std::string program;
    std::vector<std::string> args;
    if (platform::StopAsked() || !BuildConverterCommand(inputWords, program, args))
        return std::string();
    const tarkon::tke::Converter* converter = tarkon::tke::ConverterOf(m_version.version);
    std::string converted = ConvertToScratch(program, args, converter->outputOption, output);
    if (converted.empty() && !platform::StopAsked())
        Say(FailedText(output, ""));
    return converted;
}

bool CGenerateTKEVersionPage::Place(const std::vector<tarkon::tke::ConvertedFile>& files)
{
    std::string failure;
    // PlaceGenerated may fail without giving a text; nothing is shown then, but the caller still
    // gets false.
    if (!PlaceGenerated(files, failure)) {
        if (!failure.empty())
            Say(failure);
        return false;
    }
    Say(GeneratedText(files));
    return true;
}

bool CGenerateTKEVersionPage::Convert(const std::vector<std::string>& inputWords, const std::string& output)
{
    std::string converted = ConvertApart(inputWords, output);
    return !converted.empty() && Place({{std::move(converted), output}});
}

// The first two flags are only ever raised here, so the caller must start them at false;
// skipVerify is set afresh. A false return means the user has already been told why.
bool CGenerateTKEVersionPage::ScanDevices(bool& algorithm, bool& passThrough, bool& skipVerify)
{
    const int v = m_version.version;
    const std::string short_ = "TKE" + std::to_string(v);
    skipVerify = !(m_version.verifyUsercode && m_bVerifyUsercode);
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_pProject->GetChain(c);
        std::string missing = "The following device(s) does not have USERCODE:\r\n";
        for (int d = 0; chain && d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            if (!device)
                continue;
            const std::string name = Text(device->GetName());
            const std::string operation = Text(device->GetOperation());
            // Bypassed devices and JTAG-NOP raise neither flag. A chain of one bypassed part and
            // one JTAG-SVF device thus needs only the pass-through file. JTAG-STAPL is refused
            // unless bypassed.
            if (!EqualNoCase(operation, "Bypass") && name != "JTAG-NOP") {
                if (name == "JTAG-STAPL")
                    return Refuse("\r\nDevice " + name + ": " + operation +
                                      " \r\nJTAG-STAPL is not supported in TKE Mode.\r\n",
                                  false);
                (name == "JTAG-SVF" ? passThrough : algorithm) = true;
            }
            if (v <= 9 && IsBurstInst(operation.c_str()) != 0)
                return Refuse(short_ + " does not support JTAG Burst(Fast)", true);
            if (v <= 10 && IsFlashProgrammerDevice(device))
                return Refuse(short_ + " does not support " + name + ".", true);
            if (m_version.verifyUsercode && m_bVerifyUsercode) {
                if (!EqualNoCase(operation, "Erase,Program,Verify") && !EqualNoCase(operation, "Bypass"))
                    return Refuse("All operations must be Erase,Program,Verify\r\n"
                                  "or Bypass in order to use the Verify USERCODE option.\r\n",
                                  false);
                const DeviceInfo* record =
                    m_context.g_pDeviceList ? m_context.g_pDeviceList->GetDeviceWithCodeName(name.c_str()) : nullptr;
                // One device with a USERCODE length of zero turns the verify off for the whole
                // generation, not just for itself. A device that the list doesn't know is not
                // counted as lacking one.
                if (record && record->GetjtagLogicalUESLength() == 0) {
                    skipVerify = true;
                    missing += name + "\r\n";
                }
            }
        }
        if (m_version.verifyUsercode && m_bVerifyUsercode && skipVerify)
            DisplayMessageBox(m_context, missing + "TKE file will be generate without Verify USERCODE option.\r\n");
    }
    return true;
}

bool CGenerateTKEVersionPage::ChainRoad()
{
    if (!m_pProject)
        return false;
    bool algorithm = false;
    bool passThrough = false;
    bool skipVerify = true;
    if (!ScanDevices(algorithm, passThrough, skipVerify))
        return false;
    std::string output = Trim(m_strOutputEdit);
    if (output.empty())
        return Refuse("Please enter the TKE filename.\r\n", false);
    // Taken before NameOutputs is handed the output, so the intermediate SVF file is named after
    // what the user entered.
    const std::string stem = Stem(output);
    std::string second;
    if (!NameOutputs(output, second, algorithm, passThrough))
        return false;
    // Reached only after the scan and the naming have let the generation through; clearing earlier
    // would lose the previous files on a refusal.
    m_strLastFile.clear();
    m_nFileCount = 1;
    const bool turbo = m_version.turboFixed || m_bTurbo;
    bool forceTurbo = false;
    const XcfProjectOption* options = m_pProject->GetOptions();
    // All must hold: a version with Verify USERCODE, Turbo clear, the verify still wanted, the
    // sequential option on (zero) and a sequential project. The local turbo stays false;
    // forceTurbo carries the override to the chain writer.
    if (m_version.verifyUsercode && !turbo && !skipVerify && options->GetSequentialEnableDisable() == 0 &&
        EqualNoCase(Text(options->GetProgramMode()), "sequential")) {
        DisplayMessageBox(m_context, "Continue If Fail cannot be generated with the\r\n"
                                     "Sequential Enable and Disable option on in Sequential Mode.\r\n"
                                     "\r\nTKE file will be forced into Turbo Mode.\r\n");
        forceTurbo = true;
    }
    if (Scratch().empty())
        return Refuse("Failed to generate the file " + output + ".\r\n", true);
    // The file goes to the scratch folder under the bare name: a stem of out/board gives board.SVF
    // there.
    const std::string chainFile = Scratch() + "/" + std::filesystem::path(stem).filename().string() + ".SVF";

    // The pair goes in place together once both are converted, or not at
    // all: never a new file beside an old one.
    std::vector<tarkon::tke::ConvertedFile> files;
    if (algorithm) {
        bool written = false;
        if (skipVerify) {
            written =
                WriteChainFile(m_pProject.get(), chainFile, forceTurbo, turbo, 0, false, "", false, false, 0) >= 0;
        } else {
            // Version 10 uses one fixed operation for each device, while version 11 picks it from
            // the device's access mode.
            const bool plain = m_version.version == 10;
            written = WriteVerifyUsercodeChain(chainFile, forceTurbo, turbo, 0, [plain](XcfChainDev* device) {
                return plain ? "Verify USERCODE"
                             : tarkon::tke::VerifyUsercodeOperation(Text(device->GetDeviceOption()->GetAccessMode()));
            });
        }
        std::string converted = written ? ConvertApart(InputWords(chainFile), output) : std::string();
        // Leaves before the pass-through file is tried, with the last-file name still empty.
        if (converted.empty())
            return false;
        files.push_back({std::move(converted), output});
    }
    bool result = true;
    if (passThrough) {
        tarkon::tke::PassThroughStyle style;
        style.version = m_version.version;
        style.skipZevChains = false;
        // These arguments take the place of InputWords, as the pass-through devices bring their
        // own input. A stop gives no arguments, which ends as an empty conversion.
        const auto args = platform::StopAsked() ? std::nullopt
                                                : tarkon::tke::PassThroughArguments(m_context, *m_pProject, style);
        std::string converted = args ? ConvertApart(*args, second) : std::string();
        result = !converted.empty();
        files.push_back({std::move(converted), second});
    }
    // A failed second conversion has put an empty path in the list; the short circuit keeps Place
    // from seeing it, so the first file isn't placed either.
    result = result && Place(files);
    // With both kinds the record names the first file and the count of 2 tells of the other; with
    // pass-through devices alone it names the second file and the count is 1.
    m_strLastFile = algorithm ? output : second;
    m_nFileCount = algorithm && passThrough ? 2 : 1;
    return result;
}
