// The intermediate tester vectors of a chain project: every JTAG chain from
// one turbo stream of the whole chain, rendered by the TKE player into
// tester vectors.

#include <sys/stat.h>

#include <ctime>
#include <memory>

#include "algorithm/SvpPort.h"
#include "algorithm/runner/SvpRunner.h"
#include "algorithm/runner/TurboProject.h"
#include "base/BByteBuffer.h"
#include "base/WholeFile.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "iscmodel/IscModel.h"
#include "programs/tarkon/generators/ate/GenerateATE.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ChainShared.h"
#include "programs/tarkon/svf/DevicePrep.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"
#include "tkprocessor/TKProcessor.h"
#include "tools/tke/TSvf2Tke.h"

using svfgen::Equal;
using svfgen::Str;

namespace {

// Reported when a device's data cannot be loaded or prepared. TurboDevice also hands it to
// AddTurboDevice as the failure text of the entry, so those steps fail with one wording.
const char* const kProcessFailed = "\r\n\t\tGenerate ATE File Process Failed.\r\n";

std::string Pos(const XcfChainDev* device)
{
    return std::to_string(device->GetPos());
}

// A device at position 2 gives "Device2: <name> Operation <operation> is not supported.", with a
// line end before and after, so it can go to the message view or a message box as it is.
std::string NotSupported(const XcfChainDev* device, const std::string& operation)
{
    return "\r\nDevice" + Pos(device) + ": " + Str(device->GetName()) + " Operation " + operation +
           " is not supported.\r\n";
}

// Operations whose vectors a tester cannot replay blindly: they read back
// what they report.
bool OutsideTheTester(const char* op)
{
    // JtagChain counts these operations towards a chain that needs no turbo stream, while
    // RefusedInTurbo turns them down. A change here therefore moves both decisions.
    return IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) || IsDisplayIDInst(op) ||
           IsDisplayUSERCODEInst(op) || IsReadDONEInst(op) || IsReadInst(op) || IsProgramDONEInst(op) ||
           IsControlRegisterInst(op) || IsEraseDONEInst(op) || IsReadandSaveInst(op);
}

// Wider than OutsideTheTester: it adds operations that a turbo stream may not carry either.
// TurboPart and FlashPart both ask it about the operation as the project has it, before anything
// is set to "Bypass".
bool RefusedInTurbo(const char* op)
{
    return OutsideTheTester(op) || IsProgramQelIOInst(op) || IsVerifyQelIOInst(op) || IsSecurityInst(op) ||
           IsProtectInst(op) || svfgen::EqualNoCase(op, "Process SVF");
}

bool RefusedAccessMode(const XcfChainDev* device)
{
    const char* mode = device->GetDeviceOption()->GetAccessMode();
    // The whole text must match, so a mode that merely contains one of these names still passes.
    for (const char* refused :
         {"SECURITY", "SECKEYS", "SECPRODUCT", "Slave SPI Interface Programming", "I2C Interface Programming"})
        if (Equal(mode, refused))
            return true;
    return false;
}

// Operations that carry the device's fuse data into the stream.
bool DataBearing(const XcfChainDev* device, const std::string& operation)
{
    // TurboDevice loads the fuse file only when this is true. For the rest it goes through
    // PrepareIniPattern, if the device has a record, so an erase or a bypass needs no data file.
    const char* op = operation.c_str();
    return !(IsEraseOnlyInst(op) || IsRefreshInst(op) || IsVerifyIDInst(op) || IsBypassInst(op) ||
             svfgen::EqualNoCase(op, "Process SVF") || svfgen::EqualNoCase(op, "Secure Device") ||
             IsBypassDevice(device, 4) || IsMDRInst(op) == 1);
}

// Picks the operation that programs without the verify step. The order of the tests matters:
// "XFLASH" contains "FLASH", so an XFLASH operation tested for "FLASH" first would come out as
// "FLASH Program". An operation that names no memory becomes "Program Only".
std::string SkipVerifyOperation(const std::string& operation)
{
    if (operation.find("XFLASH") != std::string::npos)
        return "XFLASH Program";
    if (operation.find("FLASH") != std::string::npos)
        return "FLASH Program";
    if (operation.find("SRAM") != std::string::npos)
        return "SRAM Program Only";
    return "Program Only";
}

// "%m/%d/%y %H:%M:%S" of the file's modification time; empty when absent.
std::string ModificationTime(const std::string& path)
{
    // The text is compared as a whole with the file time kept in the project, so the format, local
    // time and two-digit year must stay as they are. 5 March 2021, 14:07:09 gives "03/05/21
    // 14:07:09". An empty result means the file could not be examined, and TurboFuseData then
    // leaves the cached data alone.
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return "";
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &local);
    return text;
}

} // namespace

// Walks the chains in order and stops at the first negative result, which it returns. A ZEV chain
// goes to LegacyChain and any other to JtagChain, each kind with its own output file. Without a
// project it returns 0 and writes nothing.
int CGenerateATEDlg::BuildChainVectors(const char* jtagVectorFile, const char* legacyVectorFile)
{
    if (!m_pProject)
        return 0;
    XcfProjectOption* options = m_pProject->GetOptions();
    // This changes the project itself, before the copies are made, so that TurboPart, which reads
    // a copy, and IscPart, which reads the project, see the same pins. The replacement list has no
    // TRST, and each pin in it starts LOW.
    if (m_bQorDCDFormat || options->GetPinCount() == 0) {
        options->DeleteAllPin();
        for (const char* pin : {"QOREN", "TMS", "TCK", "TDI", "TDO"})
            options->AddPin(pin, LOW);
    }
    int result = 0;
    std::unique_ptr<XcfProject> copy;
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        // The files cached for the previous chain's copy must go before the copy is replaced,
        // since their names are held in it. The last copy is dealt with after the loop, which also
        // covers the early exit.
        if (copy)
            DropProjectFiles(copy.get());
        // The JTAG road works on a copy because TurboPart changes operations in it. FlashPart
        // later needs the operations as the user set them and takes them from m_pProject.
        copy = std::make_unique<XcfProject>(m_pProject.get());
        const XcfChain* chain = m_pProject->GetChain(c);
        result = Equal(chain->GetComm(), "ZEV") ? LegacyChain(*chain, legacyVectorFile)
                                                : JtagChain(c, *copy, jtagVectorFile);
        if (result < 0)
            break;
    }
    if (copy)
        DropProjectFiles(copy.get());
    return result;
}

// Checks the devices first, then builds up to three parts into one vector file: the turbo part,
// which writes the file, then the IEEE 1532 part and the flash part, which append to it. That
// order must be kept, because the turbo part would replace what was already there. A negative
// result from one part ends the work.
int CGenerateATEDlg::JtagChain(int chainIndex, XcfProject& copy, const std::string& vectorFile)
{
    DisplayMessage(m_context, "\r\nJTAG Chain: Generate ATE File Operation: Start\r\n");
    XcfChain* chain = m_pProject->GetChain(chainIndex);
    const int devices = chain->GetDeviceCount();
    int nonTurbo = 0, flash = 0;
    // One pass both refuses what cannot be generated and counts the devices, so a refusal comes
    // before the vector file is touched.
    for (int d = 0; d < devices; ++d) {
        XcfChainDev* device = chain->GetDevice(d);
        const std::string operation = Str(device->GetOperation());
        const char* op = operation.c_str();
        if (IsFlashProgrammerDevice(device) || Equal(device->GetName(), "JTAG-STAPL")) {
            const std::string text = "\r\nDevice" + Pos(device) + ": " + Str(device->GetName()) +
                                     " is not supported in this version.\r\n\r\n";
            DisplayMessageBox(m_context, text);
            DisplayMessage(m_context, text);
            return kRefusedDevice;
        }
        if (RefusedAccessMode(device)) {
            DisplayMessage(m_context, NotSupported(device, operation));
            DisplayMessageBox(m_context, NotSupported(device, operation));
            return kRefusedDevice;
        }
        // Bypassed devices count here too, as they ask nothing of the turbo stream. A chain of one
        // bypass and one read operation gives 2 of 2.
        if (OutsideTheTester(op) || IsBypassInst(op) || IsBypassDevice(device, 5))
            ++nonTurbo;
        if (!Equal(device->GetName(), "JTAG-STAPL") && IsFlashInst(op))
            ++flash;
    }
    bool written = false;
    // The turbo part is left out only if an IEEE 1532 chain supplies the vectors instead. Without
    // one, a chain of read operations still goes to TurboPart, which refuses it with a message.
    if (nonTurbo == devices && m_pIscChain) {
        // The later parts open the file for appending, so one left by an earlier run must go
        // first, or its vectors would stand before the new ones.
        svfgen::RemoveFile(vectorFile);
    } else if (flash == devices) {
        svfgen::RemoveFile(vectorFile);
    } else if (const int rc = TurboPart(chainIndex, copy, vectorFile, flash, written); rc < 0) {
        return rc;
    }
    if (m_pIscChain)
        if (const int rc = IscPart(vectorFile, written); rc < 0)
            return rc;
    // The count was taken from the project, not from the copy in which TurboDevice has set flash
    // operations to "Bypass" by now.
    return flash > 0 ? FlashPart(vectorFile) : 0;
}

// The chain's flash operations: every other device in bypass, their own
// turbo stream rendered and appended to the chain's vectors.
int CGenerateATEDlg::FlashPart(const std::string& vectorFile)
{
    // A fresh copy of the project, because the one used for the turbo part no longer has its flash
    // operations.
    XcfProject copy(m_pProject.get());
    for (int c = 0; c < copy.GetChainCount(); ++c) {
        XcfChain* chain = copy.GetChain(c);
        if (Equal(chain->GetComm(), "ZEV"))
            continue;
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            const std::string operation = Str(device->GetOperation());
            // Tested before the operation is replaced. Once it read "Bypass", an operation that
            // must be refused would slip through unnoticed.
            if (RefusedInTurbo(operation.c_str())) {
                DisplayMessageBox(m_context, NotSupported(device, operation));
                DisplayMessage(m_context, NotSupported(device, operation));
                return kRefusedDevice;
            }
            if (!IsFlashInst(operation.c_str()))
                device->SetOperation("Bypass");
        }
    }
    // Nothing cached for the JTAG part's copy is taken over.
    DropProjectFiles(&copy);
    m_pTurboProject.reset();
    // The flash vectors go to a file of their own because RenderTurboStream writes, and on failure
    // removes, the file it is given. Using the chain's file would put the earlier parts at risk.
    const std::string piece = TempPath("FlashTurbo.tst");
    int rc = BuildFlashChainVectors(copy, piece.c_str());
    DropProjectFiles(&copy);
    m_pTurboProject.reset();
    if (rc < 0) {
        svfgen::RemoveFile(piece);
        DisplayMessageBox(m_context, "\r\nBuild Turbo Chain SVF File: Unsuccessful.");
        return rc;
    }
    DisplayMessage(m_context, "\r\nBuild Flash Chain TKE File: Successful.\r\n");
    rc = AppendPiece(vectorFile, piece);
    svfgen::RemoveFile(piece);
    if (rc < 0)
        DisplayMessage(m_context, "\r\nJTAG Chain: Failed to build ATE file.\r\n");
    return rc;
}

// Runs TurboPart in its flash phase for the chains that are not ZEV. It expects a project in which
// the devices without a flash operation are already bypassed, as FlashPart prepares it.
int CGenerateATEDlg::BuildFlashChainVectors(XcfProject& project, const char* vectorFile)
{
    int result = 0;
    for (int c = 0; c < project.GetChainCount(); ++c) {
        XcfChain* chain = project.GetChain(c);
        // A legacy chain has its own road and its own file.
        if (Equal(chain->GetComm(), "ZEV"))
            continue;
        DisplayMessage(m_context, "\r\nJTAG Chain: Generate ATE File Flash Operation: Start\r\n");
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            const bool stapl = Equal(device->GetName(), "JTAG-STAPL");
            if (IsFlashProgrammerDevice(device) || stapl) {
                const std::string text = "\r\nDevice" + Pos(device) + ": " + Str(device->GetName()) +
                                         " is not supported in this version.\r\n\r\n";
                if (stapl)
                    DisplayMessageBox(m_context, text);
                DisplayMessage(m_context, text);
                return kRefusedDevice;
            }
        }
        bool written = false;
        // The count of 1 and the flash phase together make TurboPart bring the chain to its end
        // state without reporting the plain stream's success message.
        if ((result = TurboPart(c, project, vectorFile, 1, written, true)) < 0)
            return result;
    }
    return 0;
}

// Builds one turbo stream for a chain in four steps: refuse unsuitable operations, find an
// operation group that suits the devices, add each device to a new turbo project, then run it and
// render the result. It returns 0 or a negative code, and sets written only when the vectors are
// there. The given copy is changed on the way.
int CGenerateATEDlg::TurboPart(int chainIndex, XcfProject& copy, const std::string& vectorFile, int flashCount,
                               bool& written, bool flashPhase)
{
    XcfChain* chain = copy.GetChain(chainIndex);
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        XcfChainDev* device = chain->GetDevice(d);
        const std::string operation = Str(device->GetOperation());
        if (RefusedInTurbo(operation.c_str())) {
            DisplayMessage(m_context, NotSupported(device, operation));
            return kRefusedDevice;
        }
    }
    // Each active device clears the bits its record does not have, so the mask ends with what they
    // share: 0x0F and 0x3C leave 0x0C. Bypassed devices and those without a record do not narrow
    // it, and if there are no others it stays 0xFF.
    int mask = 0xFF;
    bool pelmor = false, dynamic = false;
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        XcfChainDev* device = chain->GetDevice(d);
        DeviceInfo* record = svfgen::FindRecord(m_context, device);
        // The flash phase has no sequential boundary-scan forms.
        dynamic = dynamic || (!flashPhase && Equal(device->GetDeviceOption()->GetIOState(0), "Dynamic IO"));
        if (record == nullptr || IsBypassDevice(device, 6) || IsBypassInst(device->GetOperation()))
            continue;
        mask &= record->GetTurboAlgIndex();
        pelmor = pelmor || Equal(record->GetVendor(), "Pelmor");
    }
    int select = svfgen::OperationSelect(mask);
    // Overrides the shared choice for the whole chain as soon as one active device is from this
    // vendor and the project asks for it. The flash phase keeps the shared choice.
    if (!flashPhase && copy.GetOptions()->IsDeGlitch() && pelmor)
        select = 0;
    DisplayMessage(m_context, "\r\nOperation Select:" + std::to_string(select) + "\r\n");

    // Rebuilt for every Generate: the devices' files may have changed since.
    m_pTurboProject = std::make_unique<SVPTurboProject>();
    m_pTurboProject->SetProjectName("");
    m_pTurboProject->AddNewChain();
    // The turbo project takes its devices in chain order. If one fails, the half-built project is
    // dropped so that no later step can use it.
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        if (const int rc = TurboDevice(chain, d, chain->GetDevice(d), select, dynamic, flashPhase); rc < 0) {
            m_pTurboProject.reset();
            return rc;
        }
    }

    SVPTurboChain* turbo = m_pTurboProject->GetChain(0);
    // Added up in long long because the product of two int lengths can exceed the int range. The
    // lengths come from the turbo devices, as TurboDevice has already restored the records.
    long long size = 0;
    for (int i = 0; i < turbo->GetNumberDevice(); ++i)
        size += static_cast<long long>(turbo->GetDevice(i)->GetAddressLength()) * turbo->GetDevice(i)->GetDataLength();
    SvpRunner runner;
    if (const int rc = runner.Initialize(m_context.g_strStartDir.c_str()); rc < 0) {
        // Without a processor there is no stream: never a tester file without it.
        svfgen::ReportProcessorErrors(m_context, runner.GetErrorHandler());
        DisplayMessage(m_context, "\r\nGenerate ATE File Build qorSTREAM: Unsuccessful.\r\n");
        m_pTurboProject.reset();
        return rc;
    }
    SvpPort port;
    runner.SetSvpPort(&port);
    runner.InitSvpPort(JTAG_1149_1);
    const XcfProjectOption* options = copy.GetOptions();
    // When the project avoids Test-Logic-Reset both ends stay IDLE. Otherwise "RTI" means IDLE and
    // any other text RESET. With an IEEE 1532 part the end is IDLE too, because IscPart then
    // starts from "RTI" after written turbo vectors.
    eStates start = IDLE, end = IDLE;
    if (!options->GetAvoidTLR()) {
        start = Equal(options->GetStartTAP(), "RTI") ? IDLE : RESET;
        end = Equal(options->GetEndTAP(), "RTI") || m_pIscChain ? IDLE : RESET;
    }
    // The sum plus 1024, held to 1 << 30 so that it fits an int: two devices of 1000 by 500 give
    // 1,001,024.
    const int streamSize = static_cast<int>(std::min<long long>(size + 1024, 1 << 30));
    runner.WriteTKE(true, streamSize);
    // In a project of two chains the JTAG chain drives QOREN HIGH whatever state is stored, even
    // ABSENT. QOREN must still be in the pin list for that, as the loop works from the names. TDO
    // has no branch, being the pin the devices drive.
    const bool twoChains = copy.GetChainCount() == 2 && Equal(chain->GetComm(), "JTAG");
    for (int i = 0; i < options->GetPinCount(); ++i) {
        const std::string name = Str(options->GetPinName(i));
        const eSignal state = options->GetPinState(i);
        if (name == "QOREN" && (twoChains || state != ABSENT))
            port.SetQorEN(twoChains ? HIGH : state);
        else if (name == "TRST" && state != ABSENT)
            port.SetTRST(state);
        else if (name == "TMS")
            port.SetTMS(state);
        else if (name == "TCK")
            port.SetTCK(state);
        else if (name == "TDI")
            port.SetTDI(state);
    }
    // The pins get their levels before the port moves to the start state.
    port.InitState(start);
    runner.SetTurboProject(m_pTurboProject.get());
    int rc = runner.TurboExecute();
    // With a flash phase to come the chain stays where the turbo part left it.
    if (flashCount == 0 || flashPhase)
        port.WrapState(end);
    // Called after a failed run as well, so that the writing begun above is ended. Its own error
    // counts only if the run succeeded, which keeps the first cause.
    const int closed = runner.WriteTKE(false, streamSize);
    if (rc >= 0 && closed < 0)
        rc = closed;
    // A run without an error but also without a stream is a failure. Its rc is not negative, so
    // kRefused stands in for it.
    if (rc < 0 || m_pTurboProject->GetTKEByteStream() == nullptr) {
        svfgen::ReportProcessorErrors(m_context, runner.GetErrorHandler());
        DisplayMessage(m_context, "\r\nGenerate ATE File Build qorSTREAM: Unsuccessful.\r\n");
        m_pTurboProject.reset();
        return rc < 0 ? rc : kRefused;
    }
    if (flashCount == 0 && !flashPhase)
        DisplayMessage(m_context, "\r\nGenerate ATE File Build qorSTREAM: Successful.\r\n");
    return RenderTurboStream(vectorFile, written);
}

// Plays the finished stream into the vector file. Anything but kTkePlayed is a failure: a negative
// code is passed on, another becomes kPlayerFailed, and the file is removed so that no partial
// vectors stay behind. The turbo project must still hold its stream here.
int CGenerateATEDlg::RenderTurboStream(const std::string& vectorFile, bool& written)
{
    int filled = 0;
    const int played =
        Tarkon(m_pTurboProject->GetTKEByteStream(), kTkeModeVectors, vectorFile.c_str(), nullptr, 0, 0, &filled, 0);
    if (played != kTkePlayed) {
        DisplayMessage(m_context, "\r\nJTAG Chain: Generate ATE File Failed.\r\n");
        svfgen::RemoveFile(vectorFile);
        return played < 0 ? played : kPlayerFailed;
    }
    written = true;
    return 0;
}

// Adds one device to the turbo project: settle the operation, choose its group, load and prepare
// the data, then add the entry. The device's record is altered for this device and must be
// restored on each way out that follows the change.
int CGenerateATEDlg::TurboDevice(XcfChain* chain, int index, XcfChainDev* device, int select, bool dynamic,
                                 bool flashPhase)
{
    // The flash phase keeps the operations' names: no pin variants.
    std::string operation = flashPhase ? Str(device->GetOperation()) : KelmixQorenOperation(device);
    // In the turbo part a flash operation only holds its place as a bypass. FlashPart does the
    // real work later, from its own copy of the project.
    if (!flashPhase && IsFlashInst(operation.c_str())) {
        device->SetOperation("Bypass");
        operation = "Bypass";
    }
    DisplayMessage(m_context, "\r\nDevice" + Pos(device) + " " + Str(device->GetName()) + ":" + operation + "\r\n");
    DeviceInfo* record = svfgen::FindRecord(m_context, device);
    if (record != nullptr && IsBypassDevice(device, 4))
        device->SetOperation("Bypass");
    const char* op = operation.c_str();
    // The new name may move the string's storage, so op must not be used after this. The lines
    // below call c_str() again for that reason.
    if (m_bSkipVerify && (IsProgramInst(op) != 0 || IsProgramSecureInst(op) != 0))
        operation = SkipVerifyOperation(operation);
    int group = IsBypassDevice(device, 6) || IsBypassInst(operation.c_str()) ? 0 : select;
    // The family rules come after the general choice and win over it, even for a bypass. With
    // select 2, a bypassed device starts at 0, but a record of the Juvo2 family makes it 1. That
    // family is tested first, so its flash operations get 1 and not 4.
    if (record != nullptr) {
        if (IsJuvo2Family(record->GetFamily()))
            group = 1;
        else if (IsFlashInst(operation.c_str()))
            group = 4;
        else if (IsZelmoPlusFamily(record->GetFamily()))
            group = 1;
    }
    const bool data = record != nullptr && DataBearing(device, operation);
    if (data) {
        // Must precede the loading, which is given this record. A burst operation gets an address
        // length of 1, any other the record's backup values.
        if (IsBurstInst(operation.c_str()))
            record->SetAddressLength(1);
        else
            record->RestoreDeviceBackupValue();
        if (const int rc = LoadDeviceDataFile(m_context, Str(device->GetFile()), record, device); rc < 0) {
            DisplayMessage(m_context, kProcessFailed);
            RestoreRecord(record);
            return rc;
        }
    }
    svfgen::TurboEntry entry;
    entry.chain = chain;
    entry.device = device;
    entry.record = record;
    entry.operation = operation;
    entry.operationGroup = group;
    entry.dynamic = dynamic;
    entry.algorithmPath = TempPath("turbo" + svfgen::DeviceFileStem(device, record) + std::to_string(index) + ".svp");
    entry.failure = kProcessFailed;
    // The fuse data first, then the turbo algorithm, as the other turbo
    // builders take them; an erase of a part with an initialisation pattern
    // programs the pattern.
    m_pSvpData.reset();
    int rc = 0;
    if (data) {
        // Both ways may replace the operation, so the entry's operation is set again afterwards.
        // AddTurboDevice would otherwise get the name from before the preparation.
        rc = TurboFuseData(device, record, operation);
    } else if (record != nullptr) {
        DevicePrep prep;
        prep.device = device;
        prep.record = record;
        prep.operation = operation;
        rc = PrepareIniPattern(prep);
        operation = prep.operation;
    }
    entry.operation = operation;
    SVPTurboChain* turbo = m_pTurboProject->GetChain(0);
    if (rc >= 0)
        rc = svfgen::AddTurboDevice(m_context, *turbo, entry);
    // GetLastDevice is the device just added, so this must follow a successful AddTurboDevice.
    if (rc >= 0 && m_pSvpData)
        turbo->GetLastDevice()->LoadExternalDataStream(m_pSvpData.get());
    // The record's lengths are the database's again for the next device.
    if (record != nullptr)
        RestoreRecord(record);
    return rc < 0 ? rc : 0;
}

// Leaves the device's fuse data in m_pSvpData and may change the operation to fit that data.
// TurboDevice must have loaded the file into the device first. It is called only for devices with
// a record, which is used here without a test.
int CGenerateATEDlg::TurboFuseData(XcfChainDev* device, DeviceInfo* record, std::string& operation)
{
    m_pSvpData.reset();
    const std::string file = svfgen::Trim(Str(device->GetFile()));
    const std::string stamp = ModificationTime(file);
    // A stamp that differs in either direction counts as modified, so an older file put in place
    // is noticed as well. Dropping the stream keeps the old contents from being used under the new
    // time.
    if (!stamp.empty() && stamp != Str(device->GetFileTime())) {
        WriteLogMessage(m_context,
                        "\r\nNOTE: File " + file + "\r\n      has been modified. Using the modified file.\r\n");
        device->SetFileTime(stamp.c_str());
        device->SetSvpDataStream(nullptr);
    }
    // The cached data, or the file read with its USERCODE applied, as every
    // generated file has them.
    DevicePrep prep;
    prep.device = device;
    prep.record = record;
    prep.operation = operation;
    prep.dataFile = file;
    prep.sequential = true;
    // The caller has just loaded the data for the composition: it holds no
    // USERCODE yet.
    prep.freshStream = true;
    if (const int rc = PrepareFuseData(prep); rc < 0) {
        DisplayMessage(m_context, kProcessFailed);
        return rc;
    }
    // The general preparation can succeed on a file without TAG data, so the field is looked for
    // here, under the name its family uses. Without it there is nothing to program and the device
    // is refused.
    if (IsProgramTAGInst(operation.c_str()) && m_pSvpData) {
        const char* field = IsJuvo2Family(record->GetFamily()) ? "EFuseArray_TDI" : "ArchArray_TDI";
        if (m_pSvpData->GetDataField(field) == nullptr) {
            const std::string text = "\r\nFile " + file + "\r\nFailed to read the TAG Memory field.\r\n";
            DisplayMessage(m_context, text);
            DisplayMessageBox(m_context, text);
            return kRefused;
        }
    }
    // Comes last because the choice depends on the data that was read.
    operation = svfgen::EncryptedBurstOperation(operation, m_pSvpData.get());
    return 0;
}

// The chain's IEEE 1532 devices: their SVF from the programming unit, made a
// TKE file and rendered, appended to the chain's vectors.
int CGenerateATEDlg::IscPart(const std::string& vectorFile, bool written)
{
    DisplayMessage(m_context, "\r\nIEEE 1532 Generate ATE Vectors: Start\r\n");
    const std::string svf = TempPath("iscTurbo.svf");
    const std::string tke = TempPath("iscTurbo.tke");
    const std::string piece = TempPath("iscTurbo.tst");
    auto removeAll = [&] {
        for (const std::string& f : {svf, tke, piece})
            svfgen::RemoveFile(f);
    };
    int rc = 0;
    {
        // The chain lives only in this block, and concurrent processing is set on this local
        // object.
        IscChain chain(m_pIscChain.get());
        chain.SetConcurrentProcessing();
        rc = WriteIscChainSVF(svf.c_str(), &chain, 0, true);
    }
    // Here 0 is a failure as well, unlike in most steps of this class. It becomes kRefused, since
    // JtagChain looks only for negative results.
    if (rc < 1) {
        DisplayMessage(m_context, "\r\nJTAG Chain: Generate ATE File Failed.\r\n");
        svfgen::RemoveFile(vectorFile);
        removeAll();
        return rc < 0 ? rc : kRefused;
    }
    const XcfProjectOption* options = m_pProject->GetOptions();
    // The converter takes a project, so the SVF file is wrapped in one with a single chain and a
    // single "JTAG-SVF" device.
    XcfProject one;
    one.SetVersion("18.0.2");
    one.SetComment("");
    XcfChain* chain = one.NewChain();
    chain->SetComm("JTAG");
    XcfChainDev* device = chain->NewDevice();
    device->SetPos(1);
    device->SetName("JTAG-SVF");
    device->SetFile(svf.c_str());
    device->GetByPass()->SetInstrLen(0);
    device->GetDeviceOption()->SetTCKFrequency(1.0f);
    // After a written turbo part the chain rests in Run-Test/Idle, so this piece goes on from
    // there. Without one it begins in the state the project asks for. The end state is the
    // project's in both cases.
    one.GetOptions()->SetStartTAP(written ? "RTI" : options->GetStartTAP());
    one.GetOptions()->SetEndTAP(options->GetEndTAP());
    const std::string scratch = TempPath("temp");
    rc = fnTSvf2Tke(&one, tke.c_str(), scratch.c_str(), 0, nullptr, 0, 0, 1, 0, 0);
    if (rc < 0) {
        DisplayMessage(m_context, "\r\nJTAG Chain: Failed to build TKE file.\r\n");
        svfgen::RemoveFile(vectorFile);
        removeAll();
        return rc;
    }
    // The piece starts with the pins the chain's vectors drive, so that its
    // lines have their columns.
    tkprocessor::PlayOptions o;
    // QOREN and TRST are left out when ABSENT, while TMS, TCK and TDI get a level whenever they
    // are listed. Only HIGH gives 1; other states give 0.
    for (int i = 0; i < options->GetPinCount(); ++i) {
        const std::string name = Str(options->GetPinName(i));
        const eSignal state = options->GetPinState(i);
        const int level = state == HIGH ? 1 : 0;
        if (name == "QOREN" && state != ABSENT)
            o.startPins.emplace_back(tkedecode::op::kPinQoren, level);
        else if (name == "TRST" && state != ABSENT)
            o.startPins.emplace_back(tkedecode::op::kPinTrst, level);
        else if (name == "TMS" || name == "TCK" || name == "TDI")
            o.startPins.emplace_back(name == "TMS"   ? tkedecode::op::kPinTms
                                     : name == "TCK" ? tkedecode::op::kPinTck
                                                     : tkedecode::op::kPinTdi,
                                     level);
    }
    std::string bytes;
    // The whole file is read into memory, with 1 << 31 bytes (2 GiB) as the limit passed. The
    // vectors are written only if the reading succeeded.
    if (bkit::ReadRegularFile(tke, bytes, std::size_t{1} << 31) != bkit::WholeFile::kRead ||
        tkprocessor::WriteVectors(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), o, piece)
                .result != kTkePlayed) {
        DisplayMessage(m_context, "\r\nJTAG Chain: Failed to build ATE file.\r\n");
        svfgen::RemoveFile(vectorFile);
        removeAll();
        return kPlayerFailed;
    }
    const int appended = AppendPiece(vectorFile, piece);
    // Done before the result is tested, so the temporary files go in both cases.
    removeAll();
    if (appended < 0) {
        DisplayMessage(m_context, "\r\nJTAG Chain: Failed to build ATE file.\r\n");
        return appended;
    }
    return 0;
}

// A piece's vectors appended to the chain's as whole lines, after a line
// end of its own; 0 or kCannotOpen.
int CGenerateATEDlg::AppendPiece(const std::string& vectorFile, const std::string& piece)
{
    // Append mode creates the file if it is absent, which JtagChain relies on when it has removed
    // the file and skipped the turbo part.
    std::FILE* out = svfgen::OpenForWriting(vectorFile, "ab");
    std::FILE* in = std::fopen(piece.c_str(), "rb");
    // If either file failed to open, ok is false and the loop never touches a null stream.
    bool ok = out != nullptr && in != nullptr && std::fputs("\r\n", out) >= 0;
    std::string line;
    while (ok && svfgen::ReadLine(in, line))
        ok = svfgen::WriteCrlf(out, line + "\n");
    if (in != nullptr)
        std::fclose(in);
    // Buffered text may reach the disk only at this close, so a full disk can show up here for the
    // first time.
    if (out != nullptr && std::fclose(out) != 0)
        ok = false;
    return ok ? 0 : kCannotOpen;
}

// Clears what the preparation cached in a project's devices: the data streams and the generated
// algorithm files on disk. It accepts a null project and can be called again, as the names are
// emptied.
void CGenerateATEDlg::DropProjectFiles(XcfProject* project)
{
    for (int c = 0; project != nullptr && c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            device->SetSvpDataStream(nullptr);
            device->SetIniSvpDataStream(nullptr);
            // The files are removed before their names are cleared, as the names are the only
            // record here of where they are.
            for (const char* file : {device->GetSVPFile(), device->GetTurboSVPFile()})
                if (!svfgen::Empty(file))
                    svfgen::RemoveFile(file);
            device->SetSVPFile("");
            device->SetTurboSVPFile("");
        }
    }
}
