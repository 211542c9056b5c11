/*
 * Prepares what a vector generation needs for one device: an algorithm file composed from the
 * device's template, the fuse data in an SvpData set, and a runner loaded with the algorithm.
 * Compose does the composition silently; ComposeAlgorithm adds the error report, while
 * OperationsInAlgorithm composes a private copy, loads it through LoadAlgorithmFile and asks it
 * which operations it holds. PrepareIniErase may turn an erase into programming a pattern and then
 * supplies the data itself, in place of ReadDataFile. The functions keep no state of their own
 * between calls; results travel through the references and paths passed in.
 */
#include "programs/promwright/generators/VectorPreparation.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "algorithm/SvpPort.h"
#include "algorithm/SvpReader.h"
#include "algorithm/runner/SvpRunner.h"
#include "base/ErrorHandler.h"
#include "base/FileDoor.h"
#include "base/TextFormat.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "platform/system/PrivateTempFolder.h"
#include "programs/promwright/app/CSADirRead.h"
#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/formats/CInputFileEnforcer.h"
#include "rules/InstructionLength.h"
#include "rules/OperationRules.h"

namespace promwright {

namespace {

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    // Text of blanks only ends here. Past this point a non-blank character exists, so the backward
    // search below cannot fail.
    if (b == std::string::npos)
        return {};
    // The length is last minus first plus one. For "  1A2B\r\n" the first non-blank is at 2 and
    // the last at 5, which gives four characters, "1A2B".
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

} // namespace

std::string ChecksumText(const std::string& dataFile)
{
    const std::string lower = ToLower(dataFile);
    // The size test has to come first, since size() - 4 would wrap around for a name shorter than
    // four characters. Only the end of the name counts, so "x.isc.jed" is read as JEDEC.
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".isc") == 0) {
        std::string crc;
        GetCRCData(dataFile.c_str(), crc);
        return Trim(crc);
    }
    unsigned long checksum = 0;
    if (Jedec_read_Checksum(dataFile.c_str(), checksum) < 0)
        return {};
    // Four digits are a minimum, not a limit: 0x1A3 prints as "0x01A3", and a larger checksum
    // prints all its digits.
    return base::FormatText("0x%04X", static_cast<unsigned>(checksum));
}

std::string BoundaryScanVector(DeviceInfo& device)
{
    const unsigned cells = device.GetBSCANLength();
    if (cells == 0)
        return {};
    const FamilyList* family = device.GetFamilyObject();
    // The list is tested for emptiness before front(), which is undefined on an empty list. A
    // device without a family, or a family without controls, gets zeros.
    const bool ones = family && !family->GetListBScanControl().empty()
                      && family->GetListBScanControl().front().DefaultValue == 1;
    // A remainder of cells takes a whole digit of its own: 8 cells give two digits, while 10 cells
    // give 10 / 4 = 2 plus 1, so "0xFFF" or "0x000".
    return "0x" + std::string(cells / 4 + (cells % 4 ? 1 : 0), ones ? 'F' : '0');
}

bool ComposeAlgorithm(PromwrightMainWindow& window, DeviceInfo& device, const std::string& path)
{
    return ComposeAlgorithm(window, device, path, rules::HeaderTrailerBits{});
}

namespace {

// The composition itself, saying nothing; tpl is the template found.
int Compose(PromwrightMainWindow& window, DeviceInfo& device, const std::string& path,
            const rules::HeaderTrailerBits& bypass, std::string& tpl)
{
    CSADirRead reader;
    reader.SetDirectory(window.GetDatabaseDirectory());
    // An empty tpl has two causes: the device names no template, or the named file was not found.
    // The caller tells them apart by asking the device again.
    tpl = device.GetAlgTemplate() ? reader.FindFile(device.GetAlgTemplate()) : std::string();
    const std::string vector = BoundaryScanVector(device);
    const std::string comm = device.GetComm() ? device.GetComm() : "JTAG";
    const std::string start = window.GetStartDirectory();
    auto handler = std::make_unique<SvpReader>();
    int rc = handler->InitSVPFile(&device, path.c_str(), start.c_str(), "WRITE", bypass.hdrLength,
                                  bypass.hdrPattern.c_str(), bypass.hirLength, bypass.hirPattern.c_str(),
                                  bypass.tdrLength, bypass.tdrPattern.c_str(), bypass.tirLength,
                                  bypass.tirPattern.c_str(),
                                  comm.c_str(), vector.empty() ? nullptr : vector.c_str(), "PRELOAD", nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr);
    // Without a template nothing is written and the result is -1. A failed InitSVPFile skips this
    // step and keeps its own code.
    if (rc >= 0)
        rc = tpl.empty() ? -1 : handler->Write(tpl.c_str());
    // The reader is destroyed before the file is removed or handed back, so whatever its
    // destructor still does to the file is over by then.
    handler.reset();
    if (rc < 0) {
        bkit::RemoveFile(path, {});
    }
    return rc;
}

} // namespace

bool ComposeAlgorithm(PromwrightMainWindow& window, DeviceInfo& device, const std::string& path,
                      const rules::HeaderTrailerBits& bypass)
{
    std::string tpl;
    if (Compose(window, device, path, bypass, tpl) < 0) {
        // The cause goes where the failure is read: the error stream or a
        // box, and the log.
        const std::string name = device.GetCodeName() ? device.GetCodeName() : "";
        const std::string named = device.GetAlgTemplate() ? device.GetAlgTemplate() : "";
        // The order of the tests matters, because tpl is empty in the first two cases. No template
        // name comes first, then a named file that was not found; what remains is a found template
        // that could not be composed.
        const std::string why =
            named.empty() ? "The device " + name + " has no programming algorithm in the database; "
                                "no vectors can be built for it."
            : tpl.empty() ? "The algorithm file " + named + " of the device " + name + " is not in the database folder "
                                + window.GetDatabaseDirectory() + "."
                          : "Failed to compose the algorithm file of " + name + ".";
        ErrorAndLog(why.c_str());
        return false;
    }
    return true;
}

std::optional<std::vector<std::string>> OperationsInAlgorithm(PromwrightMainWindow& window, DeviceInfo& device,
                                                              const std::vector<std::string>& wanted,
                                                              const std::vector<int>& groups)
{
    // The probe file goes to the private folder, so no output of the user's is touched. Without
    // such a folder the question stays unanswered and nullopt is returned.
    const std::string folder = platform::PrivateTempFolder();
    if (folder.empty())
        return std::nullopt;
    const std::string path = folder + "/offered" + (device.GetCodeName() ? device.GetCodeName() : "");
    std::string tpl;
    if (Compose(window, device, path, rules::HeaderTrailerBits{}, tpl) < 0)
        return std::nullopt;
    SvpRunner runner;
    SvpPort port;
    const int rc = LoadAlgorithmFile(runner, port, window.GetStartDirectory(), path);
    // The file is removed before the result is looked at, so it goes after a failed load as well.
    // From here on the runner answers from what it has loaded.
    bkit::RemoveFile(path, {});
    if (rc < 0)
        return std::nullopt;
    std::vector<std::string> held;
    for (const std::string& operation : wanted) {
        // One group without the operation is enough to drop it. With an empty groups list the
        // inner loop does not run and each wanted operation is kept.
        bool everywhere = true;
        for (int group : groups) {
            // HasOperation answers for the group selected last, so the index has to be set before
            // the question.
            runner.SetOperationGroupIndex(group);
            everywhere = everywhere && runner.HasOperation(operation.c_str());
        }
        if (everywhere)
            held.push_back(operation);
    }
    runner.SetOperationGroupIndex(0);
    // An empty list is an answer too: the algorithm was loaded and holds none of the wanted
    // operations. Callers must keep that apart from nullopt, where no algorithm could be read.
    return held;
}

int MemberInstructionLength(DeviceInfo& device, const std::string& dataFile)
{
    const std::string family = device.GetFamily() ? device.GetFamily() : "";
    // The null test stands first because a std::string cannot be built from a null name. A device
    // without a name therefore takes its own length.
    if (!device.GetName() || std::string(device.GetName()) != "JTAG-SVF" || family == "IEEE 1532" || family == "Custom")
        return device.GetIRLength();
    const int length = ReadSVFInstructionLength(dataFile);
    // A length of 0 is as useless as a negative one, so both end in the error below.
    if (length > 0)
        return length;
    ErrorAndLog(("Failed to read instruction length in file " + dataFile + ".").c_str());
    return -1;
}

bool OperationWithoutData(const std::string& operation)
{
    const char* op = operation.c_str();
    // The last test compares with 1, so any other result of IsMDRInst, even a nonzero one, does
    // not count as an MDR operation.
    return IsEraseOnlyInst(op) || IsRefreshInst(op) || IsBypassInst(op) || IsVerifyIDInst(op) || IsDisplayIDInst(op)
           || IsDisplayUSERCODEInst(op) || IsReadandSaveInst(op) || IsReadDONEInst(op) || IsProgramDONEInst(op)
           || IsControlRegisterInst(op) || IsEraseDONEInst(op) || IsMDRInst(op) == 1;
}

int ReadDataFile(PromwrightMainWindow& window, const std::string& path, DeviceInfo& device, const char* packageType,
                 std::unique_ptr<SvpData>& data)
{
    // The old set is dropped before anything is read, so after a failure the caller holds a new
    // set and not its former data.
    data = std::make_unique<SvpData>();
    const std::string start = window.GetStartDirectory();
    const std::string work = window.GetWorkingDirectory();
    const std::string db = window.GetDatabaseDirectory();
    int rc = 0;
    const char* failure = nullptr;
    // The kind is the file name's last extension: "x.isc.jed" and a JEDEC
    // file in "proj.isc/" are JEDEC files.
    const std::string ext = LowerFileExtension(path);
    if (ext == ".isc") {
        rc = ISC2SVFPlus(path.c_str(), &device, 1, data.get(), start.c_str(), work.c_str(), packageType, db.c_str(),
                         std::vector<std::string>(), nullptr, nullptr);
        failure = "Error Reading ISC File.";
    } else if (ext == ".bit") {
        rc = BIT2SVFPlus(path.c_str(), &device, 1, data.get(), start.c_str(), work.c_str(), db.c_str());
        failure = "Error Reading Bitstream File.";
    } else if (ext == ".rbt") {
        rc = RBT2SVFPlus(path.c_str(), &device, 1, data.get(), start.c_str(), work.c_str(), db.c_str());
        failure = "Error Reading Bitstream File.";
    } else {
        // Any extension not named above, or none at all, is read as JEDEC. This branch reports its
        // own error and returns, so the shared message below is used by the other three kinds
        // only, each of which has set failure.
        rc = JEDEC2SVFPlus(path.c_str(), &device, 1, data.get(), start.c_str(), work.c_str(), packageType, db.c_str());
        if (rc < 0)
            ErrorAndLog(("Failed to read JEDEC file " + path).c_str());
        return rc;
    }
    if (rc < 0)
        ErrorAndLog(("File " + path + "\r\n" + failure + "\r\n").c_str());
    return rc;
}

int PrepareIniErase(PromwrightMainWindow& window, DeviceInfo& device, const char* packageType, std::string& operation,
                    std::unique_ptr<SvpData>& data)
{
    // These early returns of 0 leave operation and data untouched, so the caller goes on with the
    // erase it asked for.
    if (!IsEraseOnlyInst(operation.c_str()) || !device.GetVendor() || std::string(device.GetVendor()) != "Pelmor")
        return 0;
    const Package* package =
        device.GetDevicePackage() && packageType ? device.GetDevicePackage()->GetPackage(packageType) : nullptr;
    if (!package || !package->GetINI() || !*package->GetINI())
        return 0;
    CSADirRead reader;
    reader.SetDirectory(window.GetDatabaseDirectory());
    const std::string ini = reader.FindFile(package->GetINI());
    if (ini.empty()) {
        // Erasing without the pattern would leave the part unusable: say
        // which file is missing rather than fail unexplained.
        ErrorAndLog(("Failed to find INI file " + std::string(package->GetINI()) + ".").c_str());
        return -1;
    }
    // The caller's data is replaced only once the INI file has been found. If reading it then
    // fails, data is already the new set while operation is still the erase.
    data = std::make_unique<SvpData>();
    const std::string start = window.GetStartDirectory();
    const std::string work = window.GetWorkingDirectory();
    const std::string db = window.GetDatabaseDirectory();
    const int rc = Ini2SVFPlus(ini.c_str(), &device, 1, data.get(), start.c_str(), work.c_str(), packageType, db.c_str());
    if (rc < 0) {
        ErrorAndLog("Error Reading INI File!\r\n");
        return rc;
    }
    // The operation is renamed only after the pattern was read, so "Program Only" is not returned
    // without its data.
    operation = "Program Only";
    return 0;
}

int LoadAlgorithmFile(SvpRunner& runner, SvpPort& port, const std::string& startDirectory,
                      const std::string& algorithm)
{
    runner.SetSvpPort(&port);
    int rc = runner.Initialize(startDirectory.c_str());
    if (rc < 0)
        return rc;
    const std::string scratch = platform::PrivateTempFolder() + "/pins.svf";
    // SVF writing is switched on just around the load, so only what loading drives ends up in the
    // scratch file.
    runner.WriteSVF(1, false, false, scratch.c_str(), nullptr, false);
    rc = runner.LoadSVPFile(algorithm.c_str());
    // Writing is switched off and the scratch file removed whatever the load gave, so a failed
    // load leaves the runner in the same mode as a good one.
    runner.WriteSVF(0, false, false, nullptr, nullptr, false);
    bkit::RemoveFile(scratch, {});
    return rc;
}

void ReportProcessorErrors(SvpRunner& runner)
{
    ErrorHandler* errors = runner.GetErrorHandler();
    const int n = errors ? errors->GetNumberOfErrorOccured() : 0;
    std::string last;
    for (int i = 0; i < n; ++i) {
        const char* text = errors->GetErrorOccured(i);
        std::string t = text ? text : "";
        for (char& c : t)
            if (c == '\t')
                c = ' ';
        // With three errors, 0 and 1 go straight to the log and 2 is kept for ErrorAndLog after
        // the loop, so the log keeps their order while the user is shown one message.
        if (i + 1 < n)
            WriteLogLine(t.c_str());
        else
            last = t;
    }
    ErrorAndLog(last.c_str());
}

} // namespace promwright
