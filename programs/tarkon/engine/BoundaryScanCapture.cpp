/*
 * Reads the boundary scan register of the devices set to "Capture" and offers the values to the
 * user. For each such device CaptureBoundaryScan checks the BSDL file, then CaptureDevice composes
 * a temporary algorithm, runs it and has the view read the result back onto the device. The
 * hexadecimal text left in the device's options becomes one page of bits for the sheet. When the
 * sheet returns a changed project, it replaces the view's project and everything built from the
 * old one is dropped. A BSDL file that cannot be read fails the whole capture, though the other
 * devices still run.
 */
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "algorithm/SvpReader.h"
#include "base/Blanks.h"
#include "base/WholeFile.h"
#include "bsdl/BScanParser.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"

using engine::Text;

namespace {

constexpr const char* kCaptureFailed = "\r\n\tDisplay Boundary Scan Register: Operation Failed.\r\n";

bool Is(const char* text, const char* value)
{
    return text != nullptr && std::string(text) == value;
}

// Why the BSDL file at path cannot be read, in the reader's words (its
// line and what it found there); empty when it reads.
std::string BsdlFault(const std::string& path, const std::string& programFolder)
{
    // A file with a problem of its own is reported at once, before the parser sees it.
    if (const std::string problem = bkit::InputFileProblem(path); !problem.empty())
        return "The file " + problem + ".";
    BScanParser parser;
    int rc = parser.Initialize(path.c_str(), programFolder.c_str());
    if (rc >= 0)
        rc = parser.Read();
    // Closed on success and on failure alike; the error records are read after that.
    parser.CloseFile();
    if (rc >= 0)
        return {};
    // The first record is taken, not the last as for an algorithm run.
    ErrorHandler* errors = parser.GetErrorHandler();
    std::string record =
        errors != nullptr && errors->GetNumberOfErrorOccured() > 0 ? Text(errors->GetErrorOccured(0)) : "";
    // The record names the file first; the rest is the reason, one line.
    record = std::string(bkit::TrimSpace(record));
    if (record.compare(0, path.size(), path) == 0)
        record = record.substr(path.size());
    std::string why;
    for (std::size_t from = 0; from <= record.size();) {
        std::size_t end = record.find('\n', from);
        if (end == std::string::npos)
            end = record.size();
        std::string line(bkit::TrimSpace(std::string_view(record).substr(from, end - from)));
        if (line.rfind(": ", 0) == 0)
            line.erase(0, 2);
        if (!line.empty())
            why += (why.empty() ? "" : " ") + line;
        from = end + 1;
    }
    return why.empty() ? "The file is not a BSDL file the reader knows." : why;
}

// Accepts both cases; a character that is no hexadecimal digit counts as 0. The cast to unsigned
// char is needed because toupper is undefined for negative values.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
}

} // namespace

namespace engine {

// The first digit is the most significant, but bit 0 of the result comes from the last byte.
// "0180" with length 10 gives the bytes 01 and 80, then seven zeros and a one from 80, and 1, 0
// from 01.
std::vector<unsigned char> CapturedBits(const std::string& hex, int length)
{
    if (length <= 0)
        return {};
    const std::size_t count = static_cast<std::size_t>(length);
    std::vector<unsigned char> bytes((count + 7) / 8, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = 2 * i < hex.size() ? HexDigit(hex[2 * i]) : 0;
        // A lone last digit is the high half of its byte.
        const int low = 2 * i + 1 < hex.size() ? HexDigit(hex[2 * i + 1]) : (2 * i < hex.size() ? 0xF : 0);
        // A text "A" with length 8 gives 0xAF. Bytes wholly beyond the text are 0, so a short text
        // still yields length bits.
        bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    std::vector<unsigned char> bits;
    bits.reserve(count);
    // Testing i before the decrement lets the unsigned index reach 0 without wrapping. The size
    // test stops within a byte when length is no multiple of 8.
    for (std::size_t i = bytes.size(); i-- > 0 && bits.size() < count;)
        for (int b = 0; b < 8 && bits.size() < count; ++b)
            bits.push_back(static_cast<unsigned char>((bytes[i] >> b) & 1));
    return bits;
}

// Only digits directly before the first dash count: "BGA256-X" gives 256, while "QFN-48" gives 0
// because a letter stands before the dash.
int PackagePins(const std::string& package)
{
    const std::string text = svfgen::Trim(package);
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos)
        return 0;
    std::size_t start = dash;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])))
        --start;
    return start < dash ? std::stoi(text.substr(start, dash - start)) : 0;
}

} // namespace engine

// One device's capture: its capture algorithm written, "Capture Only" run,
// the register read back onto the device. The step's result.
int ChainEngine::CaptureDevice(XcfProject* project, int chainIndex, int deviceIndex, XcfChainDev* device,
                               DeviceInfo* record)
{
    engine::HeaderTrailer frame;
    if (BuildHeaderTrailer(project, chainIndex, deviceIndex, frame) == 0)
        return 0;
    XcfChain* chain = project->GetChain(chainIndex);
    const std::string templatePath =
        svfgen::FindTemplate(m_context, engine::TemplateName(record->GetComm(), record->GetAlgTemplate(),
                                                             record->GetZEVAlgTemplate(), chain->GetComm()));
    if (templatePath.empty())
        return engine::kFailed;
    // Chain and device index make the name distinct: chain 0, device 2 gives "ScanBridge0_2.svp".
    // The working directory serves when there is no private folder.
    const std::string& folder = chainview::PrivateTempFolder();
    const std::string path = (folder.empty() ? m_context.g_strWorkingDir : folder) + "/ScanBridge" +
                             std::to_string(chainIndex) + "_" + std::to_string(deviceIndex) + ".svp";
    XcfDevOption* option = device->GetDeviceOption();
    int rc = 0;
    {
        // The block ends the composer's life before the file it wrote is run or removed.
        SvpReader composer;
        rc = composer.InitSVPFile(record, path.c_str(), m_view.m_strStartDir.c_str(), "WRITE", frame.hdrLength,
                                  frame.hdrPattern.c_str(), frame.hirLength, frame.hirPattern.c_str(), frame.tdrLength,
                                  frame.tdrPattern.c_str(), frame.tirLength, frame.tirPattern.c_str(),
                                  Text(chain->GetComm()).c_str(), option->GetIOVector(), "CAPTURE", nullptr, nullptr,
                                  option->GetIOVectorMask(), option->GetIOLVDS(), option->GetMDROption(),
                                  option->GetSecurityOption());
        if (rc >= 0)
            rc = composer.Write(templatePath.c_str());
    }
    if (rc < 0) {
        engine::RemoveFile(path);
        return rc;
    }
    const std::string readBack = engine::ReadBackPath(path);
    // State mode 2 makes ChooseRunStates take its sequential branch whatever
    // sequentialEnableDisable says. A "ZEV" device passes 0 for jtagChain and so gets the states
    // of the older protocol.
    rc = ExecuteSVP(path, "Capture Only", Is(device->GetComm(), "ZEV") ? 0 : 1, 2);
    if (rc >= 0)
        rc = m_view.DisplayBoundaryScanRegister(readBack.c_str(), device);
    // One message covers both a failed run and a register that could not be shown.
    if (rc < 0)
        DisplayMessage(m_context, kCaptureFailed);
    // Both temporary files go whatever the outcome, as the values now live on the device.
    engine::RemoveFile(readBack);
    engine::RemoveFile(path);
    return rc;
}

int ChainEngine::CaptureBoundaryScan(XcfProject* project)
{
    m_view.m_strStartDir = m_context.g_strStartDir;
    m_view.m_strWorkDir = m_context.g_strWorkingDir;
    if (project == nullptr)
        return 0;
    int result = 0;
    bool bsdlFailed = false;
    std::vector<engine::CapturePage> pages;
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = engine::StandingDevice(chain->GetDevice(d));
            XcfDevOption* option = device->GetDeviceOption();
            // Emptied for every device, also those skipped below, so that a value found after the
            // run can only come from this capture.
            option->SetTDOIOVector("");
            // A bypassed device gets no record and is skipped together with devices the database
            // does not know.
            DeviceInfo* record = IsBypassDevice(device, 6) ? nullptr : TurboRecord(device);
            if (record == nullptr || !Is(option->GetIOState(0), "Capture"))
                continue;
            DisplayMessage(m_context, "\r\nDevice" + std::to_string(device->GetPos()) + " " + Text(device->GetName()) +
                                          ": " + Text(device->GetOperation()) + "\r\n");
            // The file the register's pins are named by: one that cannot be
            // read fails the capture, whatever the other devices do.
            const std::string bsdl = Text(option->GetBSDLFile());
            if (const std::string why = bsdl.empty() ? "" : BsdlFault(bsdl, m_context.g_strStartDir); !why.empty()) {
                const std::string failed = "Failed to read BSDL file: " + bsdl;
                DisplayMessage(m_context, "\r\n\t" + failed + "\r\n\t" + why + "\r\n");
                DisplayMessage(m_context, kCaptureFailed);
                tarkon::NoteRunEnding(m_context, failed);
                tarkon::NoteRunCause(m_context, why);
                bsdlFailed = true;
                continue;
            }
            result = CaptureDevice(project, c, d, device, record);
            const std::string captured = Text(option->GetTDOIOVector());
            // No page is made for a device without captured text, whatever its result was.
            if (captured.empty())
                continue;
            engine::CapturePage page;
            page.title = "Device" + std::to_string(device->GetPos()) + ": " + Text(device->GetName());
            page.device = device;
            page.pins = engine::PackagePins(Text(device->GetPackage()));
            page.bsdlFile = Text(option->GetBSDLFile());
            page.preloadLength = option->GetPreloadLength();
            // The page's length fixes the number of bits, not the length of the captured text.
            page.bits = engine::CapturedBits(captured, page.preloadLength);
            pages.push_back(std::move(page));
        }
    }
    // This outranks the last device's result, so a later success cannot hide the unreadable file.
    // No sheet is opened either.
    if (bsdlFailed)
        return engine::kFailed;
    // The sheet is given the view's project, while the pages point at devices of the project
    // passed in; both must stay alive during the call.
    if (!pages.empty() && InWindowMode() && m_captureDialogs != nullptr)
        AdoptCapturedProject(m_captureDialogs->BoundaryScanRegister(pages, *m_view.m_pProject));
    return result;
}

// The sheet's project, when the user took the captured values: the chain's
// algorithm files and fuse data are made again on the next run.
void ChainEngine::AdoptCapturedProject(std::unique_ptr<XcfProject> changed)
{
    // Null means that the user took nothing, and the view's project stays as it is.
    if (!changed)
        return;
    // The view owns its project by raw pointer. From here on, pointers into the old project are
    // invalid, so the loop below starts from the new one.
    delete m_view.m_pProject;
    m_view.m_pProject = changed.release();
    m_view.RunProjectCopied();
    m_view.RefreshView(m_view.m_strXcfFile, m_view.m_pProject);
    MarkProjectModified();
    XcfProject* project = m_view.m_pProject;
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            // A flash programmer and the loader's device standing for it both carry run data. When
            // the two are the same device, the second pass finds the file names already emptied.
            for (XcfChainDev* device : {chain->GetDevice(d), engine::StandingDevice(chain->GetDevice(d))}) {
                device->SetSvpDataStream(nullptr);
                device->SetIniSvpDataStream(nullptr);
                // The files are removed while the device still knows their names; the names are
                // cleared after that.
                for (const char* file : {device->GetSVPFile(), device->GetTurboSVPFile()})
                    if (file != nullptr && *file != '\0')
                        engine::RemoveFile(file);
                device->SetSVPFile("");
                device->SetTurboSVPFile("");
            }
        }
    }
    // The cached turbo stream was built from the old values and would otherwise be played again.
    DropTurboCache();
}
