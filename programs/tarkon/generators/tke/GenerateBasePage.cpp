/*
 * Carries the steps shared by pages that turn a chain or an SVF file into TKE files. LoadSource
 * reads the XCF source into m_pProject, and TakeRoad runs the chain or the SVF road by the chosen
 * source type. The pieces for a road are NameOutputs, which settles and confirms the targets,
 * WriteChainFile, which writes the project as SVF, ConvertToScratch, which runs a converter in the
 * private scratch folder, and PlaceGenerated, which puts the results in place. They belong in that
 * order, so targets stay untouched until the conversions have ended. The free functions at the top
 * handle file names and the run button.
 */
#include "programs/tarkon/generators/tke/GenerateBasePage.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfCodec.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "base/FileDoor.h"
#include "platform/system/StopSignals.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/generators/tke/ConverterRoad.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "tools/tke/SvfToTke.h"

namespace tarkon::tke {

// Inner blanks stay. The test for a text of blanks alone has to come first, since substr would
// throw on a start of npos.
std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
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

// /w/rev.2/board.tke gives /w/rev.2/board, while /w/rev.2/board comes back unchanged because its
// last dot lies before the name. A name that begins with its last dot, such as .tke, is also kept
// whole.
std::string Stem(const std::string& path)
{
    // Only a dot of the file name counts: a folder's dot would put the
    // output into the folder above under a name of its own.
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameAt || dot == 0)
        return path;
    return path.substr(0, dot);
}

// The two cases follow different rules. When activated, enabled is ignored: a USB cable is enough,
// and BRENVOK needs port 0x0378. Otherwise empty settings are filled with BRENVOK and 0x0378 and
// leave enabled as it came, while a different cable or port, USB included, turns it off.
bool UpdateRunButton(ShellContext& context, bool activated, bool enabled)
{
    const char* section = "Port and Cable Setting";
    const std::string cable = ReadSetting(context, section, "Cable");
    const std::string port = ReadProfileString(context, section, "Port");
    if (activated) {
        if (cable == "BRENVOK")
            return port == "0x0378";
        return cable == "USB2" || cable == "USB";
    }
    if (cable.empty())
        WriteProfileString(context, section, "Cable", "BRENVOK");
    else if (cable != "BRENVOK")
        enabled = false;
    if (port.empty())
        WriteProfileString(context, section, "Port", "0x0378");
    else if (port != "0x0378")
        enabled = false;
    return enabled;
}

} // namespace tarkon::tke

using tarkon::tke::EqualNoCase;

namespace {

std::string Text(const char* s)
{
    return s ? std::string(s) : std::string();
}

bool EndsWithNoCase(const std::string& text, const std::string& tail)
{
    // The size test guards the subtraction, which would wrap around for a text shorter than the
    // tail.
    return text.size() >= tail.size() && EqualNoCase(text.substr(text.size() - tail.size()), tail);
}

} // namespace

CGenerateBasePage::CGenerateBasePage(tarkon::ShellContext& context, int dialogId)
    : m_context(context), m_nDialogId(dialogId)
{
}

CGenerateBasePage::~CGenerateBasePage()
{
    FreeProject();
}

// A source type that is neither of the two runs nothing and gives false. The scratch folder is
// ended as soon as the road returns, so a road must place its converted files itself and hand no
// scratch path to its caller.
bool CGenerateBasePage::TakeRoad(const std::function<bool()>& chainRoad, const std::function<bool()>& svfRoad)
{
    bool result = false;
    if (m_strSourceType == kTkeSourceTypes[0])
        result = chainRoad();
    else if (m_strSourceType == kTkeSourceTypes[1])
        result = svfRoad();
    EndScratch();
    return result;
}

// Does no more than the chain check; no file is written here. The reason for a refusal goes to
// both the box and the log.
bool CGenerateBasePage::GenerateFiles()
{
    std::string message;
    if (CheckChain(message))
        return true;
    DisplayMessageBox(m_context, message);
    DisplayMessage(m_context, message + "\r\n");
    return false;
}

void CGenerateBasePage::SetSourceFile(const char* path, bool reload)
{
    // Null clears just the name; a project that is already loaded stays in m_pProject.
    if (path == nullptr) {
        m_strSourceFile.clear();
        return;
    }
    m_strSourceFile = path;
    if (reload)
        LoadSource();
}

bool CGenerateBasePage::LoadSource()
{
    if (m_strSourceFile.empty())
        return false;
    // The old project goes before the new file is read, so after a failed load there is none, and
    // m_pProject must be tested before use. An empty source name returns earlier and keeps the old
    // project.
    FreeProject();
    XcfCodec codec;
    codec.SetWorkingDir(m_context.g_strWorkingDir.c_str());
    bool ok = codec.InitXCFFile(m_strSourceFile.c_str(), m_context.g_strStartDir.c_str(), "READ") >= 0;
    // CloseFile follows a successful InitXCFFile even when Read fails, so the file is not left
    // open on that path.
    if (ok) {
        codec.UseDOM(0);
        ok = codec.Read() >= 0 && codec.GetXCF() != nullptr;
        codec.CloseFile();
    }
    if (!ok) {
        DisplayMessageBox(m_context, "XCF source file is not valid or cannot be found.");
        return false;
    }
    m_pProject = std::make_unique<XcfProject>(codec.GetXCF());
    tarkon::ResolveChainDataFiles(*m_pProject, m_strSourceFile);
    return true;
}

void CGenerateBasePage::FreeProject()
{
    if (!m_pProject)
        return;
    // The algorithm files a generation cached lie in the engine's private
    // folder, gone with it; only their names and the fuse data are held here.
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_pProject->GetChain(c);
        for (int d = 0; chain && d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            if (!device)
                continue;
            device->SetSvpDataStream(nullptr);
            device->SetIniSvpDataStream(nullptr);
            device->SetSVPFile("");
            device->SetTurboSVPFile("");
        }
    }
    m_pProject.reset();
}

std::string CGenerateBasePage::DeriveTkeFileName() const
{
    if (m_strSourceFile.empty())
        return std::string();
    // Both endings are four characters long. board.xcf gives board.tke, while another ending is
    // kept: board.v2 gives board.v2.tke.
    std::string stem = m_strSourceFile;
    if (EndsWithNoCase(stem, ".XCF") || EndsWithNoCase(stem, ".SVF"))
        stem.resize(stem.size() - 4);
    return stem + ".tke";
}

// Writes project as an SVF file by the turbo or the sequential road. A negative result is a
// failure, which the callers here test for. The comments, header and verifyUsercode arguments take
// effect on the sequential road alone.
int CGenerateBasePage::WriteChainFile(XcfProject* project, const std::string& path, bool forceTurbo, bool turbo,
                                      int mode, bool comments, const std::string& header, bool verifyUsercode,
                                      bool forceSequential, int bytesPerRow)
{
    if (project == nullptr || !m_pProject || mode < 0 || mode > 5) {
        DisplayMessage(m_context, "File " + path + ": Cannot Open the file to write.\r\n");
        return CGenerateSVFDlg::kRefused;
    }
    // The program mode comes from the loaded project, not from the one passed in, so a changed
    // copy takes the same road as its original.
    const std::string programMode = Text(m_pProject->GetOptions()->GetProgramMode());
    // forceSequential beats everything. Without it, forceTurbo or turbo wins over a sequential
    // program mode: both flags are then true, and the code below asks for turboRoad first.
    const bool turboRoad = !forceSequential && (EqualNoCase(programMode, "turbo") || forceTurbo || turbo);
    const bool sequentialRoad = forceSequential || EqualNoCase(programMode, "sequential") ||
                                EqualNoCase(programMode, "Slave SPI Interface Programming");
    if (!turboRoad && !sequentialRoad) {
        // Writing nothing would pass an empty file on as the chain's.
        DisplayMessage(m_context, "\r\nThe program mode of the chain (" + programMode + ") gives no TKE file.\r\n");
        return CGenerateSVFDlg::kRefused;
    }
    // The converter takes headers of one row at most.
    if (!turboRoad && tarkon::tke::CheckSequentialHeaders(m_context, *project,
                                                          bytesPerRow > 0 ? bytesPerRow : ::tke::kDefaultRowLimit) < 0)
        return CGenerateSVFDlg::kRefused;

    CGenerateSVFDlg engine(m_context);
    engine.m_strXcfFile = m_strSourceFile;
    // Mode 1 sets this on both roads. Modes 2 to 5 are read further down on the sequential road
    // alone, so for a turbo file they act like mode 0.
    if (mode == 1)
        engine.m_bRevD = 1;
    // 0 and 64000 both leave the engine's own row size as it is. The header check above still uses
    // 64000 when it is given, and the default limit for 0.
    if (bytesPerRow > 0 && bytesPerRow != 64000)
        engine.m_nMaxDataSize = bytesPerRow;
    engine.SetProject(project);
    engine.BuildIscChain();
    int rc = 0;
    if (turboRoad) {
        rc = engine.BuildTurboChainSVF(path.c_str(), 0);
    } else {
        // Modes 2 to 5 combine two settings: 2 gives m_nTkeMode 1, 3 gives 2, and 4 and 5 repeat
        // these with m_bRevD set. Mode 5 thus ends with m_nTkeMode 2 and m_bRevD 1.
        if (mode == 2 || mode == 4)
            engine.m_nTkeMode = 1;
        else if (mode == 3 || mode == 5)
            engine.m_nTkeMode = 2;
        if (mode == 4 || mode == 5)
            engine.m_bRevD = 1;
        engine.m_bTkeComments = comments ? 1 : 0;
        if (!header.empty())
            engine.m_strTkeHeader = header;
        engine.m_bTkeVerifyUsercode = verifyUsercode ? 1 : 0;
        rc = engine.BuildSequentialChainSVF(path.c_str(), 0);
    }
    // Runs whatever rc says, so a failed build gets its temporary files deleted too.
    engine.DeleteTempFiles();
    return rc;
}

// For both files /w/board.tke becomes /w/board1.TKE and /w/board2.TKE. A lone pass-through file
// takes the output's name, and a lone algorithm file leaves second empty. The names are changed
// before the questions and stay changed after a refusal, so a new try needs the user's name again:
// /w/board1.TKE would turn into /w/board11.TKE.
bool CGenerateBasePage::NameOutputs(std::string& output, std::string& second, bool algorithm, bool passThrough)
{
    const std::string stem = tarkon::tke::Stem(output);
    second.clear();
    if (algorithm && passThrough) {
        second = stem + "2.TKE";
        output = stem + "1.TKE";
    } else if (passThrough) {
        second = output;
    }
    // Neither file may be one the build reads, whatever is answered below.
    if (svfgen::RefuseOutputs(m_context, {algorithm ? output : "", second},
                              tarkon::GenerationInputs(m_strSourceFile, m_pProject.get())))
        return false;
    // The second file is asked about first; a No there ends it without a question about the other.
    if (algorithm && passThrough)
        return ConfirmOverwrite(second) && ConfirmOverwrite(output);
    if (algorithm)
        return ConfirmOverwrite(output);
    if (passThrough)
        return ConfirmOverwrite(second);
    return true;
}

bool CGenerateBasePage::ConfirmOverwrite(const std::string& path)
{
    // An empty name is refused, so callers ask just about files they will write.
    if (path.empty())
        return false;
    std::error_code ec;
    if (std::filesystem::exists(path, ec) &&
        !DisplayYesNoBox(m_context, "The file " + path + " already exists.  Overwrite the existing file?"))
        return false;
    // A trial writer beside the file proves the place; the file itself
    // stays until the new one replaces it.
    platform::AtomicFile probe;
    if (!probe.Open(path)) {
        DisplayMessageBox(m_context, "Cannot write to the file " + path + ".  Please select another location.");
        return false;
    }
    probe.Discard();
    return true;
}

std::string CGenerateBasePage::FailedText(const std::string& output, const std::string& why)
{
    std::string text = "Failed to generate the file " + output + ".\r\n";
    if (!why.empty())
        text += why + "\r\n";
    return text;
}

std::string CGenerateBasePage::ConvertToScratch(const std::string& program, const std::vector<std::string>& args,
                                                const std::string& outputOption, const std::string& target)
{
    // The log shows the final target, although the converter really writes into the scratch
    // folder. The result is the scratch file's path, or empty after a failure, and goes into a
    // ConvertedFile for PlaceGenerated.
    std::vector<std::string> shown = args;
    shown.push_back(outputOption);
    shown.push_back(target);
    DisplayMessage(m_context, tarkon::tke::CommandText(program, shown) + "\r\n");
    return tarkon::tke::ConvertApart(m_context, program, args, outputOption, target, Scratch());
}

bool CGenerateBasePage::PlaceGenerated(const std::vector<tarkon::tke::ConvertedFile>& files, std::string& failure)
{
    failure.clear();
    std::string failed, why;
    if (tarkon::tke::PlaceConvertedTogether(files, &failed, &why))
        return true;
    // A stop asked for by the user is not a failure: false with an empty failure text means
    // stopped, false with a text means a file could not be put in place.
    if (!platform::StopAsked())
        failure = FailedText(failed, why);
    return false;
}

// Looks at the names alone and checks nothing on disk, so it belongs after PlaceGenerated has
// returned true.
std::string CGenerateBasePage::GeneratedText(const std::vector<tarkon::tke::ConvertedFile>& files)
{
    std::string text;
    for (const tarkon::tke::ConvertedFile& file : files)
        text += "The file " + file.target + " generated successfully.\r\n";
    return text;
}

// Writes two passes into chainFile. On false the file may hold the program pass alone, so it must
// not go on to the converter.
bool CGenerateBasePage::WriteVerifyUsercodeChain(const std::string& chainFile, bool forceTurbo, bool turbo, int mode,
                                                 const std::function<const char*(XcfChainDev*)>& operationOf)
{
    // The operations are changed in a copy, because the program pass below still needs the
    // original ones in m_pProject. Just the first chain gets the new operations.
    XcfProject copy(m_pProject.get());
    if (XcfChain* chain = copy.GetChainCount() > 0 ? copy.GetChain(0) : nullptr)
        for (int d = 0; d < chain->GetDeviceCount(); ++d)
            if (XcfChainDev* device = chain->GetDevice(d))
                device->SetOperation(operationOf(device));
    // The verify pass lies beside the chain file: /s/chain.svf gives /s/$$$.svf.
    const std::string verify = std::filesystem::path(chainFile).parent_path().string() + "/$$$.svf";
    if (WriteChainFile(&copy, verify, forceTurbo, turbo, mode, false, "", false, false, 0) < 0)
        return false;
    // The verify pass first, each of its "! Verify USERCODE" comments
    // followed by the player's mark, then the program pass.
    std::string merged;
    {
        std::ifstream in(verify, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            merged += line + "\n";
            // The mark has no line end of its own, so it opens the line after the comment: a
            // following "SIR 8" becomes "VUES;SIR 8".
            if (line.find("! Verify USERCODE") != std::string::npos)
                merged += "VUES;";
        }
    }
    bkit::RemoveFile(verify, {});
    if (WriteChainFile(m_pProject.get(), chainFile, forceTurbo, turbo, mode, false, "", false, false, 0) < 0)
        return false;
    std::ifstream programIn(chainFile, std::ios::binary);
    if (!programIn)
        return false;
    merged.append(std::istreambuf_iterator<char>(programIn), std::istreambuf_iterator<char>());
    // The program pass is now held in merged, so the file is closed before the joined text
    // replaces it under the same name.
    programIn.close();
    platform::AtomicFile out;
    // The order counts: Commit is reached just when the file opened and every byte was taken by
    // fwrite, so a short write does not replace chainFile.
    return out.Open(chainFile) && std::fwrite(merged.data(), 1, merged.size(), out.Stream()) == merged.size() &&
           out.Commit();
}

// The folder is made at the first request and then reused, so the conversions of one road share
// it, and a road that converts nothing creates none.
const std::string& CGenerateBasePage::Scratch()
{
    if (!m_scratch)
        m_scratch = std::make_unique<bkit::PrivateTempDir>("tarkon-tke");
    return m_scratch->Path();
}
