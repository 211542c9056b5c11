/*
 * Carries the windowless work shared by the dialogs that write an algorithm file and a data file
 * as a pair. InitCommon takes over the chain file and proposes a name. OnOK reads the names from
 * the edits, passes them through the refusals, has GenerateFiles of the derived class build into
 * temporary paths, converts those to C source if asked, and lets ReplaceOutputs put them in place.
 * BuildEmbeddedFiles prepares the one device and hands it to the derived WriteEmbeddedFiles.
 * m_algoPath and m_dataPath name the files of the build under way, and RemoveStaged deletes them
 * on every way out. Emulate works later from the names in the edits.
 */
#include "programs/tarkon/generators/embedded/EmbeddedPairDialog.h"

#include <cctype>
#include <ctime>
#include <filesystem>
#include <memory>

#include "algorithm/SvpReader.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfCodec.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "base/SameFile.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/generators/embedded/CArrayWriter.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/DevicePrep.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/svf/SourceChain.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/ConverterRunner.h"
#include "cable/CableLink.h"
#include "rules/OperationRules.h"

namespace tarkon::embedded {
namespace {

// Turns a null pointer into "", because building a std::string from null is undefined behaviour.
const char* Text(const char* s) { return s != nullptr ? s : ""; }

std::string Upper(std::string s)
{
    // The cast to unsigned char matters: toupper is undefined for a negative char, as a byte above
    // 127 can be.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The operations whose algorithm is composed with the device's data file
// read first (an encrypted file's header decides the algorithm).
bool DataBeforeComposition(const std::string& operation)
{
    const char* op = operation.c_str();
    // These operations answer false whatever the tests below would say, so their data file is not
    // loaded before the algorithm is composed.
    if (IsEraseOnlyInst(op) || IsRefreshInst(op) || IsBypassInst(op) || IsVerifyIDInst(op) || IsDisplayIDInst(op) ||
        IsDisplayUSERCODEInst(op) || IsReadandSaveInst(op) || IsReadDONEInst(op) || IsReadInst(op) ||
        IsProgramDONEInst(op) || IsControlRegisterInst(op) != 0 || IsEraseDONEInst(op))
        return false;
    // All three must hold: the operation takes an encrypted file, its security answer is not 2,
    // and its MDR answer is not 1.
    return IsOperationNeedEncryptFile(op) != 0 && IsSecurityNeedDataFile(op) != 2 && IsMDRInst(op) != 1;
}

} // namespace

// m_form is kept as a reference, so the PairForm passed in has to outlive the dialog.
EmbeddedPairDialog::EmbeddedPairDialog(tarkon::ShellContext& context, const PairForm& form)
    : CGenerateSVFDlg(context), m_form(form)
{
    m_buildKind = form.product;
}

// Staged outputs go here too, for a dialog destroyed without OnClose.
EmbeddedPairDialog::~EmbeddedPairDialog() { RemoveStaged(); }

void EmbeddedPairDialog::Both(const std::string& text)
{
    DisplayMessage(m_context, text);
    DisplayMessageBox(m_context, text);
}

std::string EmbeddedPairDialog::ChainBase() const
{
    // "top.xcf" gives "top", while ".xcf" stays whole because cutting it would leave no name.
    const std::size_t dot = m_strChainFile.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return m_strChainFile;
    return m_strChainFile.substr(0, dot);
}

bool EmbeddedPairDialog::ReadChainFile()
{
    const char* invalid = "XCF Source File is not valid\r\n";
    // The path is compared in upper case, so "top.xcf" and "TOP.XCF" both pass.
    if (Upper(m_strChainFile).find(".XCF") == std::string::npos) {
        DisplayMessageBox(m_context, invalid);
        return false;
    }
    XcfCodec codec;
    codec.SetWorkingDir(m_context.g_strWorkingDir.c_str());
    if (codec.InitXCFFile(m_strChainFile.c_str(), m_context.g_strStartDir.c_str(), "READ") < 0) {
        DisplayMessageBox(m_context, invalid);
        return false;
    }
    codec.UseDOM(0);
    const int rc = codec.Read();
    // Closed before the result is looked at, so a failed read does not leave the file open.
    codec.CloseFile();
    XcfProject* read = codec.GetXCF(); // the codec's own
    if (rc < 0 || read == nullptr) {
        DisplayMessageBox(m_context, invalid);
        return false;
    }
    // The project given by the opener is released as on Close first.
    DeleteTempFiles();
    m_strXcfFile = m_strChainFile;
    // The project belongs to codec, so it is handed over while codec is still in scope.
    SetProject(read);
    return true;
}

bool EmbeddedPairDialog::InitCommon()
{
    // An empty chain file name is no error: the project already given by the opener stays in use.
    if (!m_strChainFile.empty() && !ReadChainFile())
        return false;
    // Each step allows for a missing project, chain or device; the flags then keep the values they
    // had.
    XcfChain* chain = m_pProject ? m_pProject->GetChain(0) : nullptr;
    XcfChainDev* device = chain ? chain->GetDevice(0) : nullptr;
    if (device != nullptr) {
        const char* op = Text(device->GetOperation());
        m_bNeedsData = IsProgramInst(op) != 0 || IsVerifyOnlyInst(op) != 0 || IsProgramSecureInst(op) != 0;
        // A protect operation clears the compression box and locks it, so the user cannot set it
        // again.
        if (IsProtectInst(op)) {
            m_bCompress = false;
            m_bCompressEnabled = false;
        }
    }
    // For "top.xcf" and ".SEA" the proposal is "top_ALGO.SEA".
    m_strAlgoEdit = ChainBase() + "_ALGO" + m_form.algoExt;
    return true;
}

void EmbeddedPairDialog::OnGenerateHex(bool checked)
{
    m_bGenerateHex = checked;
    // Applied to both edits. "top_ALGO.SEA" becomes "top_ALGO.C" when checked and "top_ALGO.SEA"
    // again when cleared. A name without the expected dot keeps its text and gets the extension
    // appended.
    auto change = [checked](std::string& text, const char* ext) {
        // The length that decides is the name's before its extension is cut:
        // abc.IEA becomes abc.C, not abc.
        if (checked) {
            if (text.size() <= 3)
                return;
            if (text[text.size() - 4] == '.')
                text.resize(text.size() - 4);
            text += ".C";
        } else {
            // A name of one character or none is left alone, which also keeps the index below
            // within the text.
            if (text.size() <= 1)
                return;
            if (text[text.size() - 2] == '.')
                text.resize(text.size() - 2);
            text += ext;
        }
    };
    change(m_strAlgoEdit, m_form.algoExt);
    change(m_strDataEdit, m_form.dataExt);
}

bool EmbeddedPairDialog::CheckOutputFile(const char* path)
{
    if (path == nullptr)
        return false;
    // With an error code, exists() does not throw and answers false on failure; such a path is
    // then left to the probe below.
    std::error_code ec;
    if (std::filesystem::exists(path, ec) &&
        !DisplayYesNoBox(m_context, "The file " + std::string(path) + " already exists.  Overwrite the existing file?"))
        return false;
    // Whether the file can be replaced, tried beside it: the file itself is
    // left alone until a complete new one takes its place.
    platform::AtomicFile probe;
    if (!probe.Open(path)) {
        DisplayMessageBox(m_context, "Cannot write to the file " + std::string(path) + ".  Please select another location.");
        return false;
    }
    probe.Discard();
    return true;
}

std::string EmbeddedPairDialog::StagePath(const char* ext)
{
    // The extension keeps the two staged files apart, as in "output.SEA" and "output.SED".
    return TempPath(std::string("output") + ext);
}

// Clearing the paths after the removal makes a second call harmless, which matters because OnOK,
// OnClose and the destructor each call it.
void EmbeddedPairDialog::RemoveStaged()
{
    for (const std::string* p : {&m_algoPath, &m_dataPath})
        if (!p->empty())
            svfgen::RemoveFile(*p);
    m_algoPath.clear();
    m_dataPath.clear();
}

int EmbeddedPairDialog::ConvertToCArray(const char* path, bool algorithm)
{
    if (path == nullptr)
        return -1;
    const std::string title = std::string(m_form.product) + (algorithm ? " Algo File." : " Data File.");
    // The file is converted in place: OnOK calls this on the staged copies, so the chosen files
    // are not touched by a failed conversion.
    return ConvertFileToCArray(path, algorithm ? "Algo" : "Data", CArrayComment(title, m_pProject.get()));
}

// Both new files are copied in full before either is committed, so a copy that fails leaves both
// chosen files as they were. The algorithm file is committed last.
int EmbeddedPairDialog::ReplaceOutputs()
{
    platform::AtomicFile algo;
    platform::AtomicFile data;
    // A data name alone is not enough: the build may have written no data file, and then only the
    // algorithm file is replaced.
    const bool withData = !m_strDataFile.empty() && svfgen::FileExists(m_dataPath);
    if (!algo.Open(m_strAlgoFile) || !algo.CopyFrom(m_algoPath))
        return kRefused;
    if (withData && (!data.Open(m_strDataFile) || !data.CopyFrom(m_dataPath)))
        return kRefused;
    if (withData && !data.Commit())
        return kRefused;
    return algo.Commit() ? 0 : kRefused;
}

// The order is the rule here: names, refusals, questions to the user, build, conversion,
// replacement. Nothing is built until the user has agreed to both files, and neither chosen file
// changes until the staged ones are complete and converted.
int EmbeddedPairDialog::OnOK()
{
    // Names of an earlier Generate are dropped first. Otherwise an old data name would survive
    // when DataNameTaken() is false, and would be checked and written again.
    m_strAlgoFile.clear();
    m_strDataFile.clear();
    m_strAlgoFile = svfgen::Trim(m_strAlgoEdit);
    if (m_strAlgoFile.empty()) {
        Both("Please select the algorithm filename.\r\n");
        return kRefused;
    }
    if (DataNameTaken()) {
        m_strDataFile = svfgen::Trim(m_strDataEdit);
        if (m_strDataFile.empty()) {
            Both("Please select the data filename.\r\n");
            return kRefused;
        }
    }
    // Both names first: no answer about one file may replace what the build reads.
    if (svfgen::RefuseOutputs(m_context, {m_strAlgoFile, m_strDataFile},
                              tarkon::GenerationInputs(m_strXcfFile, m_pProject.get())))
        return kRefused;
    // Before either file is asked about: the second would replace the first.
    if (m_strAlgoFile == m_strDataFile || bkit::IsSameTarget(m_strAlgoFile, m_strDataFile)) {
        Both("Cannot write both files to the same location.\r\n");
        return kRefused;
    }
    // An empty data name means no data file is wanted, so it is skipped.
    for (const std::string* path : {&m_strAlgoFile, &m_strDataFile})
        if (!path->empty() && !CheckOutputFile(path->c_str()))
            return kRefused;
    if (!AcceptVersion())
        return kRefused;

    // Staged files of an earlier build go first, so that an old data file cannot be taken for one
    // this build wrote.
    RemoveStaged();
    m_algoPath = StagePath(m_form.algoExt);
    m_dataPath = m_strDataFile.empty() ? std::string() : StagePath(m_form.dataExt);
    int rc = GenerateFiles(m_algoPath, m_dataPath);
    if (rc >= 0 && m_bGenerateHex) {
        if (ConvertToCArray(m_algoPath.c_str(), true) < 0) {
            Both(std::string("Failed to convert ") + m_form.shortName + " Algorithm file to HEX.\r\n");
            RemoveStaged();
            return kRefused;
        }
        // The data file is converted only if the build really produced it; its absence is not a
        // failure.
        if (!m_dataPath.empty() && svfgen::FileExists(m_dataPath) && ConvertToCArray(m_dataPath.c_str(), false) < 0) {
            Both(std::string("Failed to convert ") + m_form.shortName + " Data file to HEX.\r\n");
            RemoveStaged();
            return kRefused;
        }
    }
    // A failed replacement turns a good build into a refusal, so the failure report below is shown
    // as well.
    if (rc >= 0 && ReplaceOutputs() < 0) {
        DisplayMessageBox(m_context, "Cannot write to the file " + m_strAlgoFile + ".  Please select another location.");
        rc = kRefused;
    }
    RemoveStaged();
    if (rc < 0) {
        std::string text = "Failed to generate the following file(s):\r\n\r\n" + m_strAlgoFile + "\r\n";
        if (m_bNeedsData)
            text += m_strDataFile + "\r\n";
        Both(text);
        return rc;
    }
    std::string text = "The following file(s) generated successfully:\r\n\r\n";
    for (const std::string* name : {&m_strAlgoFile, &m_strDataFile})
        if (!name->empty())
            text += *name + "\r\n";
    Both(text);
    if (m_form.emulationAfterGenerate)
        m_bEmulationVisible = true;
    return rc;
}

void EmbeddedPairDialog::OnClose()
{
    RemoveStaged();
    DeleteTempFiles();
}

std::string EmbeddedPairDialog::HeaderText(const std::string& operation, const std::string& partNumber,
                                           const std::string& dataFile) const
{
    const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
    // m_clock, when set, stands in for the system time, which makes the header text repeatable.
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%m/%d/%y %H:%M:%S", &local);
    std::string text = std::string("CREATED BY: Tarkon(R) System Version ") + kProgramVersion + "\nCREATION DATE: " +
                       date + "\n" + partNumber;
    // The data file line is left out entirely when there is no name, so no blank line appears
    // between part number and operation.
    if (!dataFile.empty())
        text += "\n" + dataFile;
    return text + "\n" + operation + "\n";
}

// Prepares and writes the first device of the only chain. The data file is either loaded before
// the algorithm is composed or left to PrepareFuseData, depending on the operation. Without a
// project or a device it returns 0 and writes nothing.
int EmbeddedPairDialog::BuildEmbeddedFiles(const std::string& dataFile)
{
    if (!m_pProject)
        return 0;
    const std::string product = m_form.product;
    if (m_pProject->GetChainCount() > 1) {
        DisplayMessageBox(m_context, product + " does not support Chain Configuration\r\n");
        return kRefused;
    }
    XcfChain* chain = m_pProject->GetChain(0);
    XcfChainDev* device = chain ? chain->GetDevice(0) : nullptr;
    if (device == nullptr)
        return 0;
    DisplayMessage(m_context, "\r\nBuild " + product + " file: Start\r\n");
    const std::string where = "Device" + std::to_string(device->GetPos()) + " " + Text(device->GetName());
    if (::IsFlashProgrammerDevice(device)) {
        DisplayMessageBox(m_context, "\r\n\t" + where + " is not supported in this version.\r\n\r\n");
        return kRefused;
    }
    DisplayMessage(m_context, "\r\n" + where + ":" + Text(device->GetOperation()) + "\r\n");

    DevicePrep p;
    p.chain = chain;
    p.device = device;
    p.record = svfgen::FindRecord(m_context, device);
    p.operation = Text(device->GetOperation());
    p.dataFile = dataFile;
    if (p.record == nullptr) {
        // Nothing can be written for a device the database does not know.
        Both("\r\n" + where + ": the device is not in the device database.\r\n");
        svfgen::ReportBuildFailed(m_context, m_buildKind);
        return kRefused;
    }
    // The device stands alone: its name and position 0, whatever its vendor.
    p.algorithmFile = TempPath(std::string(Text(device->GetName())) + "0.svp");
    // The steps run inside a lambda so that each early return still passes RestoreRecord below; a
    // plain return would leave the changed lengths in the shared device record.
    const int rc = [&]() {
        m_pSvpData.reset();
        // The chain rules refuse dynamic I/O; the files know only the two.
        p.keyword = svfgen::BoundaryScanKeyword(device, false, false);
        if (p.keyword != "SAMPLE")
            p.keyword = "PRELOAD";
        // A device with its own existing algorithm file skips the template, the early data load
        // and the composition; that file is used as it is.
        if (!svfgen::Empty(device->GetSVPFile()) && svfgen::FileExists(device->GetSVPFile())) {
            p.algorithmFile = device->GetSVPFile();
        } else {
            if (const int r = FindDeviceTemplate(p); r < 0)
                return r;
            if (DataBeforeComposition(p.operation)) {
                // The record's lengths are set before the load, since LoadDeviceDataFile is given
                // this record: burst operations use an address length of 1, the others the
                // device's backed-up value.
                if (IsBurstInst(p.operation.c_str()))
                    p.record->SetAddressLength(1);
                else
                    p.record->RestoreDeviceBackupValue();
                if (const int r = ::LoadDeviceDataFile(m_context, p.dataFile, p.record, device); r < 0) {
                    svfgen::ReportBuildFailed(m_context, m_buildKind);
                    return r;
                }
            }
            if (const int r = WriteAlgorithmFile(p); r < 0)
                return r;
        }
        if (const int r = PrepareFuseData(p); r < 0)
            return r;
        if (IsProgramTAGInst(p.operation.c_str()) != 0) {
            if (const int r = RewriteOperation(p); r < 0)
                return r;
        }
        if (const int r = PrepareProtectionKey(p); r < 0)
            return r;
        const int r = WriteEmbeddedFiles(p.algorithmFile, p.operation, Text(device->GetPON()), dataFile);
        if (r < 0)
            svfgen::ReportBuildFailed(m_context, m_buildKind);
        return r;
    }();
    // The record's lengths are the database's again on every way out.
    RestoreRecord(p.record);
    return rc;
}

std::string EmbeddedPairDialog::EmulationSvfName(const std::string& algorithmFile)
{
    // Only a '_' of the file's own name cuts it: one of a folder above would
    // put the SVF file outside the files' folder, under a name of its own.
    const std::size_t slash = algorithmFile.rfind('/');
    // "/x/top_ALGO.SEA" gives "/x/top.svf". In "/a_b/top.SEA" the only '_' lies before the last
    // slash, so nothing is cut and the result is "/a_b/top.SEA.svf".
    const std::size_t cut = algorithmFile.rfind('_');
    const bool inName = cut != std::string::npos && (slash == std::string::npos || cut > slash);
    return (inName ? algorithmFile.substr(0, cut) : algorithmFile) + ".svf";
}

void EmbeddedPairDialog::FreeCable() { svfgen::FreeCableForProgram(m_context); }

int EmbeddedPairDialog::Emulate(const std::string& emulator, int successCode)
{
    const std::string algo = m_strAlgoEdit;
    const std::string data = m_strDataEdit;
    // Without an algorithm name there is nothing to emulate, which counts as no failure.
    if (algo.empty())
        return 0;
    const std::string svf = EmulationSvfName(algo);
    if (!svfgen::FileExists(emulator)) {
        Both("Failed to locate the executable\r\n" + emulator);
        return kRefused;
    }
    // The SVF file is named after the algorithm file, not by the user: it
    // never takes the place of either file of the pair, and an older file of
    // that name (the chain's own SVF, say) is asked about before the emulator
    // replaces it.
    std::error_code ec;
    if (svfgen::RefuseOutputs(m_context, {svf}, {algo, data}) ||
        (std::filesystem::exists(svf, ec) &&
         !DisplayYesNoBox(m_context, "The file " + svf + " already exists.  Overwrite the existing file?")))
        return kRefused;
    // The arguments go over as they are: no shell reads them.
    DisplayMessage(m_context, emulator + " " + algo + " " + data + " " + svf);
    const rules::ProcessResult run = rules::RunProcess(emulator, {algo, data, svf}, m_context.g_strWorkingDir);
    // The exit code is compared only for a program that started and ended by itself; a killed
    // emulator is a failure whatever code is stored.
    if (!run.started || !run.exited || run.exitCode != successCode) {
        Both("\r\nGenerated " + std::string(m_form.shortName) + " emulation file " + svf + " is unsuccessful.\r\n");
        return kRefused;
    }
    // The stepper drives the cable itself; a missing one is told, not started.
    return svfgen::StartStepper(m_context, "svfstepper", svf) < 0 ? kRefused : 0;
}

} // namespace tarkon::embedded
