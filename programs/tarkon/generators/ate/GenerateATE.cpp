/*
 * Turns a chain project read from an XCF file into a program for one of six tester types. The
 * handlers keep the output name, the pins and the cached project in step with what the user picks.
 * OnOK then checks the names, settles the header text, renders the chain into two temporary vector
 * files and hands both to the tester writer. The writer's results are staged in the temporary
 * folder and copied to their targets, and their number is kept for the report and for Simulation.
 * The tester type decides the writer, the extension and the header, so it must be set before these
 * are worked out.
 */
#include "programs/tarkon/generators/ate/GenerateATE.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>

#include "algorithm/SvpReader.h"
#include "algorithm/runner/TurboProject.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfCodec.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "converters/ateout/AteOut.h"
#include "converters/ateout/AteWriter.h"
#include "iscmodel/IscModel.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/generators/ate/AteParameters.h"
#include "programs/tarkon/generators/ate/AteSimulation.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ChainShared.h"
#include "programs/tarkon/svf/SourceChain.h"
#include "programs/tarkon/svf/SvfSupport.h"

using svfgen::Equal;
using svfgen::Str;

namespace {

const char* const kUnsuccessful = "Generate ATE Vectors Unsuccessful.\r\n";

struct Tester {
    const char* writerName;
    const char* extension; // without its dot
};

// Row n - 1 belongs to tester type n, so the rows must stay in the order of the TesterType enum.
// The extensions are in upper case because CheckOutputFileName compares them with an upper-cased
// name.
const Tester kTesters[] = {
    {"genrad", "GR"}, {"hp3070", "PCF"}, {"hp3065", "PCF"}, {"tera1800", "ASC"}, {"teral200", "ASC"}, {"tst", "TST"},
};

// Out-of-range types are pulled to the nearest end rather than read past the table: 0 gives the
// genrad row and 9 gives the tst row.
const Tester& TesterOf(int type)
{
    return kTesters[std::clamp(type, 1, 6) - 1];
}

using ateout::Lower;
using ateout::Upper;

bool Present(const XcfProjectOption* o, int i)
{
    return o->GetPinState(i) != ABSENT;
}

// A pin's word in the headers, or null for a pin the tester does not see.
const char* HeaderWord(const XcfProjectOption* o, int i)
{
    const std::string name = Str(o->GetPinName(i));
    if (name == "QOREN")
        return Present(o, i) ? "BSCAN" : nullptr;
    if (name == "TRST")
        return Present(o, i) ? "TRST" : nullptr;
    // The four JTAG pins have a word whatever their state, while QOREN and TRST lose theirs when
    // ABSENT.
    for (const char* jtag : {"TMS", "TCK", "TDI", "TDO"})
        if (name == jtag)
            return jtag;
    return nullptr;
}

// The mark, the space and 66 stars make 68 characters. The title lines of BuildPCFHeader are
// padded to the same width, for example 1 + 24 + 19 + 24 for "TEST PROGRAM HEADER".
std::string StarLine()
{
    return "!" + std::string(" ") + std::string(66, '*') + "\n";
}

// A numbered file of a split set as it is put in place, reported and
// simulated: the writer's number on the first four characters of the name,
// in lower case, and the tester's extension.
std::string SplitFileName(const std::string& outFile, int number, int testerType)
{
    // The number is put in without an extension, so the tester's extension can be added after the
    // lower-casing and keep its capitals.
    const std::string numbered = ateout::NumberedFileName(outFile, number, "");
    const std::size_t slash = numbered.find_last_of('/');
    // Only the file name is lower-cased. The folders keep their case, since on a case-sensitive
    // file system another spelling would be another folder.
    const std::string name = slash == std::string::npos
                                 ? Lower(numbered)
                                 : numbered.substr(0, slash + 1) + Lower(numbered.substr(slash + 1));
    return name + "." + TesterOf(testerType).extension;
}

// The words joined by commas in pin-list order, whatever place the pins
// have in the list.
std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i ? "," : "") + words[i];
    return text;
}

} // namespace

// The base class constructor has already run here, so these settings replace the data policy it
// left.
CGenerateATEDlg::CGenerateATEDlg(tarkon::ShellContext& context) : CGenerateSVFDlg(context)
{
    m_buildKind = "ATE";
    // Tester vectors carry the data file as it stands: no USERCODE or key
    // fields added, and the mask for encrypted files too.
    m_dataPolicy.jedecExtras = false;
    m_dataPolicy.chainCrcUsercode = false;
    // An empty data file name is passed on to the reader, which then reports the failure itself.
    m_dataPolicy.refuseEmptyName = false;
    m_dataPolicy.maskEncryptedJedec = true;
    m_dataPolicy.iniFailure = "Error Reading INI File!\r\n";
}

// The body runs before the members are destroyed, so the project still exists when its files are
// dropped.
CGenerateATEDlg::~CGenerateATEDlg()
{
    DropProjectFiles(m_pProject.get());
}

// ---- Pins and the source file ----

void CGenerateATEDlg::NormalisePins(XcfProject& project)
{
    XcfProjectOption* o = project.GetOptions();
    // A pin the list does not hold reads as no level at all.
    const eSignal trstState = o->GetPinState("TRST");
    // Both states must be read before DeleteAllPin empties the list, because the pins are added
    // again with the levels they had.
    const eSignal qorenState = o->GetPinState("QOREN");
    const bool keepTrst = trstState <= WEAK1;
    const bool keepQoren = qorenState <= WEAK1;
    o->DeleteAllPin();
    if (keepTrst)
        o->AddPin("TRST", trstState);
    if (keepQoren)
        o->AddPin("QOREN", qorenState);
    // The JTAG pins are added even when the chain file had none, so code that walks the pin list
    // after this finds all four. Their former states are not carried over.
    for (const char* pin : {"TMS", "TCK", "TDI", "TDO"})
        o->AddPin(pin, LOW);
}

// Reads the chain file into a new project and returns 1, or shows failureText and returns 0. The
// current project and its files are touched only after a good read, so a failed one leaves them as
// they were.
int CGenerateATEDlg::ReadSourceFile(const char* failureText)
{
    XcfCodec codec;
    codec.SetWorkingDir(m_context.g_strWorkingDir.c_str());
    int rc = codec.InitXCFFile(m_strSourceFile.c_str(), m_context.g_strStartDir.c_str(), "READ");
    if (rc >= 0) {
        codec.UseDOM(0);
        rc = codec.Read();
        // The file is closed whatever Read returned; its result is judged afterwards.
        codec.CloseFile();
    }
    if (rc < 0 || codec.GetXCF() == nullptr) {
        DisplayMessageBox(m_context, std::string(failureText) + "\r\n");
        return 0;
    }
    DropProjectFiles(m_pProject.get());
    m_strXcfFile = m_strSourceFile;
    SetProject(codec.GetXCF());
    NormalisePins(*m_pProject);
    // The turbo project was made from the former project, so it must not outlive it.
    m_pTurboProject.reset();
    return 1;
}

int CGenerateATEDlg::OnInitDialog()
{
    m_bSimulateEnabled = false;
    // The type is reset first because UpdateOutputFileName takes the extension from it.
    m_nTesterType = kGenericVectors;
    UpdateOutputFileName();
    // Having no source yet is a valid start, so it counts as success without a message.
    if (m_strSourceFile.empty())
        return 1;
    if (Upper(m_strSourceFile).find(".XCF") == std::string::npos) {
        DisplayMessageBox(m_context, "XCF source file is not valid\r\n");
        return 0;
    }
    return ReadSourceFile("XCF source file is not valid");
}

void CGenerateATEDlg::OnSourceFileChanged(const std::string& text)
{
    m_strSourceFile = svfgen::Trim(text);
    // A name without ".xcf", such as one still being typed, is kept but neither read nor reported.
    if (Upper(m_strSourceFile).find(".XCF") == std::string::npos)
        return;
    UpdateOutputFileName();
    ReadSourceFile("XCF Source File is not valid");
}

void CGenerateATEDlg::UpdateOutputFileName()
{
    if (!m_strSourceFile.empty()) {
        // The source name keeps its case; its last ".xcf" gives way to the
        // tester's extension.
        m_strOutputFile =
            svfgen::ReplaceExtension(m_strSourceFile, std::string(".") + TesterOf(m_nTesterType).extension, {".xcf"});
        // Types 2 to 5 take a header file. For GenRad and the generic format the field is switched
        // off and its text cleared, so an earlier choice cannot reach a later Generate.
        m_bHeaderEnabled = m_nTesterType >= kHp3070 && m_nTesterType <= kTeradyneL200;
        if (!m_bHeaderEnabled)
            m_strHeaderFile.clear();
    } else {
        m_bHeaderEnabled = true;
    }
}

void CGenerateATEDlg::OnTesterType(int type)
{
    m_nTesterType = std::clamp(type, 1, 6);
    UpdateOutputFileName();
}

void CGenerateATEDlg::OnQorDCDFormat(bool ticked)
{
    // Ticking only sets the flag; the chain file is read again only when the box is cleared.
    m_bQorDCDFormat = ticked ? 1 : 0;
    if (!ticked && Upper(m_strSourceFile).find(".XCF") != std::string::npos) {
        // Back to the chain file's own pins (no message when it fails).
        XcfCodec codec;
        codec.SetWorkingDir(m_context.g_strWorkingDir.c_str());
        if (codec.InitXCFFile(m_strSourceFile.c_str(), m_context.g_strStartDir.c_str(), "READ") >= 0) {
            codec.UseDOM(0);
            const int rc = codec.Read();
            codec.CloseFile();
            if (rc >= 0 && codec.GetXCF() != nullptr) {
                DropProjectFiles(m_pProject.get());
                SetProject(codec.GetXCF());
                NormalisePins(*m_pProject);
            }
        }
    }
}

// Without a project the whole call is ignored, the vector and split settings included.
void CGenerateATEDlg::ApplyAdvanced(int maxVectors, int split, int splitLevel, const XcfProject& project)
{
    if (!m_pProject)
        return;
    m_nMaxVectors = maxVectors;
    m_bSplitFile = split;
    m_nSplitLevel = splitLevel;
    DropProjectFiles(m_pProject.get());
    // The copy is complete before the assignment releases the old project. DropProjectFiles then
    // runs once more, this time on the copy, and the turbo project is reset so that nothing built
    // from the old settings is used again.
    m_pProject = std::make_unique<XcfProject>(&project);
    DropProjectFiles(m_pProject.get());
    m_pTurboProject.reset();
}

CGenerateATEDlg::SimulationArguments CGenerateATEDlg::Simulation() const
{
    SimulationArguments a;
    a.testerType = m_nTesterType;
    a.filesCreated = m_nFilesCreated;
    a.fileName = m_strOutputFile;
    // A split set is named by its first file, number 0000. "Board12.PCF" for type 2 becomes
    // "boar0000.PCF": four characters in lower case, the number, then the extension. A shorter
    // name keeps what it has, so "ab.PCF" becomes "ab0000.PCF".
    if (m_bSplitFile) {
        const std::size_t slash = m_strOutputFile.find_last_of("/\\");
        const std::string folder = slash == std::string::npos ? "" : m_strOutputFile.substr(0, slash + 1);
        std::string name = Lower(slash == std::string::npos ? m_strOutputFile : m_strOutputFile.substr(slash + 1));
        // Only the last dot starts the extension: "my.board.pcf" gives "my.b".
        name = name.substr(0, std::min(name.rfind('.'), std::size_t{4}));
        a.fileName = folder + name + "0000." + TesterOf(m_nTesterType).extension;
    }
    if (!m_pProject) {
        a.pins = {"TMS", "TCK", "TDI", "TDO"};
        return a;
    }
    const int chains = m_pProject->GetChainCount();
    // The last chain alone decides the flag. The count is tested first, since a project without
    // chains has no index chains - 1.
    a.legacyChain = chains > 0 && Equal(m_pProject->GetChain(chains - 1)->GetComm(), "ZEV");
    const XcfProjectOption* o = m_pProject->GetOptions();
    for (int i = 0; i < o->GetPinCount(); ++i) {
        const std::string name = Str(o->GetPinName(i));
        // QOREN and TRST are handed over only when they are not ABSENT; the JTAG pins always are,
        // and any other name is skipped. The order is that of the project's pin list.
        if ((name == "QOREN" || name == "TRST") && Present(o, i))
            a.pins.push_back(name);
        else if (name == "TMS" || name == "TCK" || name == "TDI" || name == "TDO")
            a.pins.push_back(name);
    }
    return a;
}

void CGenerateATEDlg::OnSimulate(CATESimulationDlg& simulation) const
{
    const SimulationArguments a = Simulation();
    simulation.m_strFileName = a.fileName;
    simulation.m_nTesterType = a.testerType;
    // Before a Generate has counted its files the number may be 0, and the simulation is still
    // given at least one file.
    simulation.m_nFileCount = a.filesCreated > 0 ? static_cast<unsigned int>(a.filesCreated) : 1;
    simulation.m_bLegacyChain = a.legacyChain;
    simulation.m_PinNames = a.pins;
}

void CGenerateATEDlg::OnCancel()
{
    // The files must go while the project exists, because DropProjectFiles is given the project to
    // work from. The temporary folder is removed last, after the data and reader objects are gone.
    DropProjectFiles(m_pProject.get());
    m_pProject.reset();
    m_pTurboProject.reset();
    m_pSvpData.reset();
    m_pSvpReader.reset();
    m_pIscChain.reset();
    m_hIscContext = 0;
    RemoveTempFolder();
}

// ---- Tester programs ----

int CGenerateATEDlg::CheckOutputFileName()
{
    // The name stays as typed; its extension counts in any case.
    m_strOutputFile = svfgen::Trim(m_strOutputFile);
    const std::size_t slash = m_strOutputFile.find_last_of("/\\");
    const std::string wanted = TesterOf(m_nTesterType).extension;
    const std::size_t dot = m_strOutputFile.rfind('.');
    // A dot counts only inside the file name and not as its first character. In "dir.v2/board" the
    // dot belongs to the folder, so for type 2 the name becomes "dir.v2/board.PCF"; "out/.pcf"
    // likewise counts as having no extension.
    const bool hasExtension = dot != std::string::npos && dot != 0 && (slash == std::string::npos || dot > slash + 1);
    if (!hasExtension) {
        m_strOutputFile += "." + wanted;
        return 1;
    }
    return Upper(m_strOutputFile.substr(dot + 1)) == wanted ? 1 : 0;
}

// Writes one "assign" line for each pin that has a header word, then the timing and the pin lists.
// The node names and the timing come from ReadAteParameters. Without a project the header is
// empty.
std::string CGenerateATEDlg::BuildPCFHeader() const
{
    if (!m_pProject)
        return "";
    const ate::AteParameters p = ate::ReadAteParameters(m_context, 0);
    const XcfProjectOption* o = m_pProject->GetOptions();
    auto title = [](int before, const char* text, int after) {
        return "!" + std::string(static_cast<std::size_t>(before), ' ') + text +
               std::string(static_cast<std::size_t>(after), ' ') + "\n";
    };
    std::string h =
        StarLine() + title(24, "TEST PROGRAM HEADER", 24) + StarLine() + "!\n! Created:\n! JEDEC input:\n!\n";
    h += StarLine() + title(24, "DECLARATION SECTION", 24) + StarLine() + "! SINGLE-PIN ASSIGNMENTS:\n";
    std::vector<std::string> inputs, order;
    for (int i = 0; i < o->GetPinCount(); ++i) {
        const char* word = HeaderWord(o, i);
        if (word == nullptr)
            continue;
        const std::string w = word;
        const std::string& node = w == "BSCAN"  ? p.qorenNode
                                  : w == "TRST" ? p.trstNode
                                  : w == "TMS"  ? p.tmsNode
                                  : w == "TCK"  ? p.tckNode
                                  : w == "TDI"  ? p.tdiNode
                                                : p.tdoNode;
        h += "assign " + w + "     to nodes \"" + node + "\"\n";
        // TDO is the one output and has its own fixed line below, so it stays out of the inputs
        // but keeps its place in the pcf order. Pins TMS, TCK, TDI, TDO give "inputs TMS,TCK,TDI"
        // and "pcf order is TMS,TCK,TDI,TDO".
        if (w != "TDO")
            inputs.push_back(w);
        order.push_back(w);
    }
    h += "\nvector cycle " + p.vectorCycle + "n\n" + "receive delay " + p.vectorDelay + "n\n\nfamily TTL\n";
    h += "! TYPE CLASSIFICATIONS:\ninputs " + Joined(inputs) + "\noutputs TDO\npcf order is " + Joined(order) + "\n";
    h += StarLine() + title(22, "VECTOR EXECUTION SECTION", 21) + StarLine();
    return h;
}

std::string CGenerateATEDlg::BuildTeradyne1800Header() const
{
    std::string h = "'ZEV PROGRAMMING\n";
    if (!m_pProject)
        return h;
    const XcfProjectOption* o = m_pProject->GetOptions();
    int count = 0;
    for (int i = 0; i < o->GetPinCount(); ++i)
        count += HeaderWord(o, i) != nullptr ? 1 : 0;
    // Entries 1 and 2 are fixed and the project's pins follow from 3. With just the four JTAG pins
    // NPINS is 6 and they are numbered 3 to 6.
    h += "NPINS = " + std::to_string(2 + count) + "\n1,\t10ms,\tI;\n2,\t1ms,\tI;\n";
    for (int i = 0; i < o->GetPinCount(); ++i) {
        const char* word = HeaderWord(o, i);
        if (word == nullptr)
            continue;
        const bool output = std::string(word) == "TDO";
        h += std::to_string(3 + i) + ",    " + word + ",   " + (output ? "O" : "I") + ";\n";
    }
    return h + "\nMAXRATE 1  MHZ\nMDELAY  1000 NS\n\n";
}

std::string CGenerateATEDlg::BuildTeradyneL200Header() const
{
    std::string h = "!Sample Header File For Teradyne Modle L200/300 Tester\n!The Recommended AC Timing:\n"
                    "set tset 2 clock = 1000 ns\nphase 1 assert = 20 ns return 975 ns\n"
                    "window 1 open = 935 ns close = 970 ns\nphase 2 assert = 200 ns return 700 ns\n"
                    "window 2 open = 635 ns close 675 ns\nphase 3 assert = 20 ns return = 975 ns\n"
                    "window 3 open = 850 ns close = 890 ns;\n"
                    "set digital (TCK) format = $Rzero phase = 2 window = 2;\n"
                    "set digital (TDO) phase = 3 window = 3;\n"
                    "!The first FTEST in the first module shall be modified\n!From:\n!IOX TDO MH TMS ML ";
    if (!m_pProject)
        return h;
    const XcfProjectOption* o = m_pProject->GetOptions();
    std::string words;
    for (int i = 0; i < o->GetPinCount(); ++i) {
        const std::string name = Str(o->GetPinName(i));
        if (name == "QOREN")
            words += " BSCAN ";
        else if (name == "TCK" || name == "TDI")
            words += " " + name + " ";
    }
    // The same pin words go into both the "From" and the "to" line; TMS and TDO are missing from
    // them because the fixed text already names them.
    return h + words + "FTEST;\n!to:\n!IOX TDO MH TMS ML " + words + "use tset 2 FTEST;\n\n";
}

int CGenerateATEDlg::PrepareHeaderText()
{
    m_strHeaderText.clear();
    // A named header file replaces the built header entirely, except for the generic format, which
    // ignores it. GenRad without a file matches none of the branches and gets an empty header.
    if (m_strHeaderFile.empty() || m_nTesterType == kGenericVectors) {
        if (m_nTesterType == kHp3070 || m_nTesterType == kHp3065)
            m_strHeaderText = BuildPCFHeader();
        else if (m_nTesterType == kTeradyne1800)
            m_strHeaderText = BuildTeradyne1800Header();
        else if (m_nTesterType == kTeradyneL200)
            m_strHeaderText = BuildTeradyneL200Header();
        return 1;
    }
    // Binary mode keeps the file's line ends as they are.
    std::ifstream in(m_strHeaderFile, std::ios::binary);
    if (!in) {
        DisplayMessageBox(m_context, "Cannot Open Header File\r\n");
        return 0;
    }
    m_strHeaderText.assign(std::istreambuf_iterator<char>(in), {});
    return 1;
}

// The tester writer writes into the private folder; each file it made
// then replaces its target only when the whole run succeeded.
int CGenerateATEDlg::WriteTesterProgram(const std::string& jtagFile, const std::string& legacyFile)
{
    const std::size_t slash = m_strOutputFile.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? m_strOutputFile : m_strOutputFile.substr(slash + 1);
    const std::string staged = TempPath(name);
    // DoHP takes writable character pointers, so it gets local copies; the members and the staged
    // name used below stay unchanged whatever it writes there.
    std::string jtag = jtagFile, legacy = legacyFile, writer = TesterOf(m_nTesterType).writerName;
    std::string out = staged, header = m_strHeaderText, config = m_strTesterConfig;
    m_nFilesCreated = 0;
    int rc = DoHP(jtag.data(), legacy.data(), writer.data(), m_nMaxVectors, out.data(), header.data(), m_bSplitFile,
                  config.data(), &m_nFilesCreated, m_pProject.get(), m_bQorDCDFormat, m_nSplitLevel);
    std::vector<std::pair<std::string, std::string>> files;
    const std::string extension = "." + Lower(TesterOf(m_nTesterType).extension);
    if (rc >= 0 && !m_bSplitFile)
        files.emplace_back(staged, m_strOutputFile);
    // The staged files carry a lower-case extension, while the targets get the tester's upper-case
    // one. A failed writer run leaves the list empty, so no target is touched.
    for (int n = 0; rc >= 0 && m_bSplitFile && n < m_nFilesCreated; ++n)
        files.emplace_back(ateout::NumberedFileName(staged, n, extension),
                           SplitFileName(m_strOutputFile, n, m_nTesterType));
    // One file at a time: a split set may count thousands of files, more
    // than a process may hold open at once.
    for (const auto& [from, to] : files) {
        platform::AtomicFile target;
        // After the first failure rc is negative, so the remaining files are no longer copied but
        // are still removed from staging. Targets already committed stay in place.
        if (rc >= 0 && (!target.Open(to) || !target.CopyFrom(from) || !target.Commit())) {
            DisplayMessage(m_context, "\r\nFile " + to + ": Cannot Open the file to write.\r\n");
            rc = kCannotOpen;
        }
        svfgen::RemoveFile(from);
    }
    return rc;
}

void CGenerateATEDlg::BuildIscChainForGenerate()
{
    // The model is built anew for each Generate, so changes made to the project in between are
    // taken up.
    m_pIscChain.reset();
    m_hIscContext = 0;
    if (m_pProject)
        m_pIscChain = svfgen::BuildIscChainModel(m_context, m_pProject.get());
}

// Checks that need no vectors come first, from the empty names to the trial opening of the output,
// so a refusal costs no rendering. Returns 0 on success, otherwise a negative code once the user
// has been told.
int CGenerateATEDlg::OnOK()
{
    m_strHeaderText.clear();
    if (m_strSourceFile.empty()) {
        DisplayMessageBox(m_context, "Please enter a XCF file.\r\n");
        return kRefused;
    }
    if (m_strOutputFile.empty()) {
        DisplayMessageBox(m_context, "Please enter the ATE filename.\r\n");
        return kRefused;
    }
    if (!PrepareHeaderText())
        return kRefused;
    if (!CheckOutputFileName()) {
        DisplayMessageBox(m_context, "\r\nFile " + m_strOutputFile + ": is not match to the tester type.\r\n");
        return kRefused;
    }
    // This must follow CheckOutputFileName, which may have added the extension. For a split set
    // only file 0 is sure beforehand, as the number of files is known after the writer has run.
    const std::string first = m_bSplitFile ? SplitFileName(m_strOutputFile, 0, m_nTesterType) : m_strOutputFile;
    if (svfgen::RefuseOutputs(m_context, {first},
                              tarkon::GenerationInputs(m_strSourceFile, m_pProject.get())))
        return kRefused;
    if (!m_bSplitFile && svfgen::FileExists(m_strOutputFile) &&
        !DisplayYesNoBox(m_context, "ATE File: " + m_strOutputFile + " already exist!\r\nOverwrite Existing file?"))
        return kRefused;
    // An output that cannot be written stops Generate before any vector is built.
    {
        // The block ends the probe before WriteTesterProgram opens the same target, and nothing is
        // committed through it.
        platform::AtomicFile probe;
        if (!probe.Open(first)) {
            const std::string text = "\r\nFile " + first + ": Cannot Open the file to write.\r\n";
            DisplayMessageBox(m_context, text);
            DisplayMessage(m_context, text);
            return kCannotOpen;
        }
    }
    BuildIscChainForGenerate();
    const std::string jtag = TempPath("jtagStream.tst");
    const std::string legacy = TempPath("qorStream.tst");
    int rc = BuildChainVectors(jtag.c_str(), legacy.c_str());
    if (rc >= 0)
        rc = WriteTesterProgram(jtag, legacy);
    // Both intermediate files are removed after success and failure alike.
    svfgen::RemoveFile(jtag);
    svfgen::RemoveFile(legacy);
    if (rc < 0) {
        DisplayMessageBox(m_context, kUnsuccessful);
        DisplayMessage(m_context, kUnsuccessful);
        return rc;
    }
    std::string report =
        "Generate ATE Vectors Successful.\r\n" + std::to_string(m_nFilesCreated) + " File(s) Created:\r\n";
    if (!m_bSplitFile) {
        // Up to ten split files are listed one by one. From eleven on only the first and last
        // appear: 12 files show numbers 0 and 11 with dots between them.
        report += m_strOutputFile;
    } else if (m_nFilesCreated < 11) {
        for (int n = 0; n < m_nFilesCreated; ++n)
            report += SplitFileName(m_strOutputFile, n, m_nTesterType) + "\r\n";
    } else {
        report += SplitFileName(m_strOutputFile, 0, m_nTesterType) + "\r\n...\r\n" +
                  SplitFileName(m_strOutputFile, m_nFilesCreated - 1, m_nTesterType) + "\r\n";
    }
    DisplayMessageBox(m_context, report);
    DisplayMessage(m_context, report);
    m_bSimulateEnabled = true;
    return 0;
}
