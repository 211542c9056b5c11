/*
 * Programs or reads devices over a serial port by running the external program devprog.
 * SerialDownload has SerialArguments turn the project into one argument list, finds the program,
 * and runs it with that same list once per repetition, marking the status rows after each run.
 * While the list is built, a programming device whose data file changed on disk is checked again,
 * and a refusal stops the download before anything is started. The outcome is left in
 * m_cableRun.g_nRunStatus and in the rows of the chain window.
 */
#include <cctype>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/ConfigurationCheck.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/ConverterRunner.h"
#include "rules/OperationRules.h"

using engine::Text;

namespace {

constexpr const char* kUnsuccessful = "\r\n\t\tDevprog Download Operation: Unsuccessful.\r\n";
constexpr const char* kProgrammer = "devprog";

std::string Lower(std::string text)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A Windows port name (com1) is written in capitals; a device path
// (/dev/ttyUSB0) is used as it stands.
std::string PortName(const std::string& port)
{
    if (port.find('/') != std::string::npos)
        return port;
    std::string upper = port;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool IsExecutable(const std::string& path)
{
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

// A flash programmer whose loader carries its own device record is replaced by that record; any
// other device stands for itself. SerialArguments and MarkSerialRun both go through here, so they
// judge the operation of the same device.
XcfChainDev* HandedOver(XcfChainDev* device)
{
    if (IsFlashProgrammerDevice(device) && device->GetFPGALoader() != nullptr &&
        device->GetFPGALoader()->GetCPLDDeviceInfo() != nullptr)
        return device->GetFPGALoader()->GetCPLDDeviceInfo();
    return device;
}

} // namespace

namespace engine {

// The start folder wins over PATH. An empty result means that no executable was found, and
// SerialDownload reports that as a failed run.
std::string FindSerialProgrammer(const std::string& startDir)
{
    std::string beside = startDir;
    if (!beside.empty() && beside.back() != '/')
        beside += '/';
    beside += kProgrammer;
    if (IsExecutable(beside))
        return beside;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    std::size_t from = 0;
    // The bound includes the size itself, so an empty PATH still gets one pass and a trailing
    // colon yields a last empty entry. For "/usr/bin:/bin", 13 characters long, from takes the
    // values 0 and 9, then 14 ends the loop.
    while (from <= folders.size()) {
        std::size_t to = folders.find(':', from);
        if (to == std::string::npos)
            to = folders.size();
        std::string folder = folders.substr(from, to - from);
        // An empty entry in PATH means the current folder, as in a POSIX shell.
        if (folder.empty())
            folder = ".";
        const std::string candidate = folder + "/" + kProgrammer;
        if (IsExecutable(candidate))
            return candidate;
        from = to + 1;
    }
    return "";
}

} // namespace engine

// The arguments of the serial programmer; false when a programming device's
// changed data file was refused (its Status cell then reads "FAIL").
bool ChainEngine::SerialArguments(std::vector<std::string>& args)
{
    XcfProject* project = m_view.m_pProject;
    args = {"-c", "serial", "-b", std::to_string(m_view.m_nBaudRate)};
    // The normalised name is written back to the view, so com1 stays COM1 after this call.
    m_view.m_strComPort = PortName(m_view.m_strComPort);
    args.insert(args.end(), {"-p", m_view.m_strComPort});
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        if (chain == nullptr || Text(chain->GetComm()) == "ZEV")
            continue;
        // The rows of a chain are cleared before its files are checked, so a FAIL set by the check
        // below is not wiped again for that chain.
        for (int d = 0; d < chain->GetDeviceCount(); ++d)
            if (!m_context.g_bCommandLineMode)
                Mark(StatusRow(c, d), "N/A", chainview::kImageNone);
        m_view.m_strProgramMode = Text(project->GetOptions()->GetProgramMode());
        // In a chain of several devices the project's program mode decides, and "-j w" is added
        // once, ahead of the files. A chain of one device is decided below by the device's access
        // mode; the two device counts exclude each other, so a chain never gets the pair twice.
        if (chain->GetDeviceCount() > 1 && m_view.m_strProgramMode != "SERIAL")
            args.insert(args.end(), {"-j", "w"});
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = HandedOver(chain->GetDevice(d));
            const char* op = device->GetOperation();
            if (IsProgramInst(op)) {
                if (!SerialDataFileCheck(device, StatusRow(c, d)))
                    return false;
                const std::string mode = Text(device->GetDeviceOption()->GetAccessMode());
                // An empty access mode adds nothing; it is not taken as a mode other than SERIAL.
                if (!mode.empty() && mode != "SERIAL" && chain->GetDeviceCount() == 1)
                    args.insert(args.end(), {"-j", "w"});
                args.push_back(Text(device->GetFile()));
            } else if (IsReadandSaveInst(op)) {
                // A device the database does not know is named by no -a or -d.
                DeviceInfo* record =
                    m_context.g_pDeviceList ? m_context.g_pDeviceList->GetDeviceWithCodeName(device->GetName()) : nullptr;
                // The architecture is optional even for a known device: -a is left out when it is
                // empty, while -d is still given.
                if (record != nullptr) {
                    if (!Text(record->GetArchitecture()).empty())
                        args.insert(args.end(), {"-a", Lower(Text(record->GetArchitecture()))});
                    args.insert(args.end(), {"-d", Lower(Text(record->GetName()))});
                }
                // For reading, the file name is where the result goes, so it is not put through
                // the data file check that programming files get.
                args.insert(args.end(), {"-j", "r"});
                args.push_back(Text(device->GetFile()));
            }
        }
    }
    return true;
}

// A programming device's data file changed since it was added: checked
// again and, when it passes, its new time kept. False when it was refused.
bool ChainEngine::SerialDataFileCheck(XcfChainDev* device, int row)
{
    if (RecheckChangedDataFile(device) != 0) {
        DisplayMessage(m_context, "\r\n\tData file invalid.\r\n");
        if (!m_context.g_bCommandLineMode)
            Mark(row, "FAIL", chainview::kImageFail);
        return false;
    }
    return true;
}

// Returns 0 when the file may be used, whether unchanged or changed and accepted, and otherwise
// the code from CheckDataFile.
int ChainEngine::RecheckChangedDataFile(XcfChainDev* device)
{
    const std::string file = Text(device->GetFile());
    const std::string time = engine::FileTime(file);
    // The order of the tests matters: TakeFirstFileTime is reached only with a time that is not
    // empty and differs from the stored one. A file whose time cannot be had is passed here
    // without a check.
    if (time.empty() || time == Text(device->GetFileTime()) || engine::TakeFirstFileTime(*device, time))
        return 0;
    WriteLogMessage(m_context,
                    "\r\nNOTE: File " + file + "\r\n      has been modified. Using the modified file.\r\n\r\n");
    // A refusal returns before SetFileTime, so the old time stays and the next download checks the
    // file again.
    if (const int rc = m_view.CheckDataFile(device, engine::TextsOf(*this).data); rc != 0)
        return rc;
    device->SetFileTime(time.c_str());
    RefreshKeepingStatus();
    // The stream held so far belongs to the earlier contents of the file, so it is dropped once
    // the new contents are accepted.
    device->SetSvpDataStream(nullptr);
    MarkProjectModified();
    return 0;
}

void ChainEngine::MarkProjectModified()
{
    m_view.GetDocument().SetModifiedFlag(true);
    m_view.UpdateModifiedState();
}

// The program gives one result for the whole run, so devices are not told apart: each gets the
// same mark, except those in bypass, which show N/A. Without a window there are no rows to mark.
void ChainEngine::MarkSerialRun(const char* done, int image)
{
    if (m_context.g_bCommandLineMode)
        return;
    XcfProject* project = m_view.m_pProject;
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        // The null test sits in the loop condition, so an empty chain slot is skipped without a
        // branch of its own.
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            if (IsBypassInst(HandedOver(chain->GetDevice(d))->GetOperation()))
                Mark(StatusRow(c, d), "N/A", chainview::kImageNone);
            else
                Mark(StatusRow(c, d), done, image);
        }
    }
}

// Returns 1 only after the repetitions have run through without a failure or an abort, and 0 in
// the other cases. The first failed repetition ends the loop.
int ChainEngine::SerialDownload()
{
    std::vector<std::string> args;
    if (m_view.m_pProject == nullptr)
        return 0;
    // A refused data file or an abort leaves the board unprogrammed: the
    // run is not a success, whatever the last run left.
    if (!SerialArguments(args)) {
        m_cableRun.g_nRunStatus = engine::kRunWithErrors;
        return 0;
    }
    const std::string program = engine::FindSerialProgrammer(m_context.g_strStartDir);
    // This text is for the log and the message box only. The process receives the arguments as
    // separate strings, so a path with spaces reaches it whole although it is not quoted here.
    std::string line = kProgrammer;
    for (const std::string& a : args)
        line += " " + a;
    const int total = m_view.m_nRepeatCount;
    for (int r = 1; r <= total; ++r) {
        const std::string status = "Processing number " + std::to_string(r) + " of " + std::to_string(total) +
                                   " times" + (total == 1 ? "...Please wait" : "...Please wait (Abort to Stop)");
        // The abort is looked at before each repetition, the first included, so a stop requested
        // during one run keeps the next from starting.
        if (m_view.IsEscapePressed() || m_context.g_bUserAbort.load()) {
            ReportAbort();
            return 0;
        }
        ShowProgress(status, "Serial download");
        WriteLogMessage(m_context, line + "\r\n");
        // With no program found, an empty result takes the place of a run and goes through the
        // same failure branch as a real one.
        const rules::ProcessResult run =
            program.empty() ? rules::ProcessResult{} : rules::RunProcess(program, args, m_context.g_strStartDir);
        StopProgress();
        if (!run.Succeeded()) {
            // Only a program that did not start needs the extra explanation. One that ran and
            // failed gets just the FAIL marks and the closing text.
            if (!run.started) {
                const std::string why = program.empty() ? "The serial programmer \"devprog\" was not found "
                                                          "beside the program or on PATH.\r\n"
                                                        : "\r\nUnknown error.\r\n";
                DisplayMessageBox(m_context, line + "\r\n\r\n" + why);
                // Without a window no box shows: the log and the console say why.
                DisplayMessage(m_context, "\r\n" + why);
            }
            MarkSerialRun("FAIL", chainview::kImageFail);
            m_cableRun.g_nRunStatus = engine::kRunWithErrors;
            DisplayMessage(m_context, kUnsuccessful);
            return 0;
        }
        // Rows and status are set after each repetition, so they show the latest finished one
        // while the next is under way.
        MarkSerialRun("DONE", chainview::kImageDone);
        m_cableRun.g_nRunStatus = engine::kRunSucceeded;
        DisplayMessage(m_context, engine::kTextNoErrors);
    }
    return 1;
}
