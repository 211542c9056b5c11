// The Device Information dialog's OK: every setting checked in order, the
// first failure reported with the dialog left open.
#include <cstdio>
#include <cstdlib>

#include "bsdl/BScanParser.h"
#include "bsdl/BScanPinMap.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/FileFinder.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace dialogs {

using chainview::Has;
using chainview::LowerExtension;
using deviceinfo::kZev;

namespace {

// The operations that program nothing from a data file: OK asks for no file.
bool NeedsNoDataFile(const std::string& operation)
{
    // IsMDRInst and IsSecurityNeedDataFile return codes rather than yes or no, so they are matched
    // exactly: 1 and 2 here. CheckSubOptions, by contrast, accepts every nonzero IsMDRInst result.
    const char* o = operation.c_str();
    if (IsCalculateChecksumInst(o) || IsCalculateDataCRCInst(o) || IsDisplayIDInst(o) || IsVerifyIDInst(o) ||
        IsDisplayUSERCODEInst(o) || IsEraseOnlyInst(o) || IsRefreshInst(o) || IsReadDONEInst(o) || IsReadInst(o) ||
        IsProgramDONEInst(o) || IsControlRegisterInst(o) || IsEraseDONEInst(o) || IsBypassInst(o) ||
        IsMDRInst(o) == 1 || IsSecurityNeedDataFile(o) == 2)
        return true;
    // These operations are recognised by their full name, with case and spacing as written. A name
    // spelled differently does not match and OnOK then asks for a data file.
    for (const char* name : {"SPI Flash Read and Save", "Calculate File Size Checksum",
                             "SPI Flash Calculate File Size Checksum", "SPI Flash Background Read and Save",
                             "SPI Flash Background Calculate File Size Checksum", "SPI MRAM Read and Save",
                             "SPI MRAM Calculate File Size Checksum", "SPI MRAM Calculate Device Size Checksum"})
        if (operation == name)
            return true;
    return false;
}

// The operations whose data file the dialog does not check itself.
bool SkipsDataFileCheck(const std::string& operation)
{
    // Differs from NeedsNoDataFile: scan and read-and-save are added and the literal SPI names are
    // absent. A read-and-save operation not listed by name there must therefore have a file name
    // at OK, but that file goes through the extension tests of CheckDataFileStep and not through
    // CheckDataFile.
    const char* o = operation.c_str();
    return IsCalculateChecksumInst(o) || IsCalculateDataCRCInst(o) || IsDisplayIDInst(o) || IsVerifyIDInst(o) ||
           IsDisplayUSERCODEInst(o) || IsEraseOnlyInst(o) || IsRefreshInst(o) || IsReadDONEInst(o) ||
           IsReadInst(o) || IsProgramDONEInst(o) || IsControlRegisterInst(o) || IsEraseDONEInst(o) ||
           IsBypassInst(o) || IsScanInst(o) || IsReadandSaveInst(o) || IsMDRInst(o) == 1 ||
           IsSecurityNeedDataFile(o) == 2;
}

// The path's ending is compared in the form LowerExtension gives, so entries are written in lower
// case and with their dot, such as ".msk".
bool ExtensionIn(const std::string& path, std::initializer_list<const char*> lower)
{
    const std::string ext = LowerExtension(path);
    for (const char* e : lower)
        if (ext == e)
            return true;
    return false;
}

// The comparison is exact and case-sensitive, so OnOK and CheckIOState trim the field's text
// first. A box without items refuses whatever was typed.
bool IsItem(const ChoiceBox& box, const std::string& text)
{
    for (const std::string& item : box.items)
        if (item == text)
            return true;
    return false;
}

// The option objects hand out C strings; a null pointer and an empty string both count as a field
// not filled in.
bool Empty(const char* text) { return !text || !*text; }

} // namespace

// One hexadecimal digit covers four bits and the count is rounded up: length 10 gives (10 + 3) / 4
// = 3 digits, so 'F' yields 0xFFF. A zero or negative length gives an empty string, without even
// the 0x, so a device with no known boundary scan length gets no vector.
std::string DeviceInfoModel::FillVector(int length, char digit)
{
    if (length <= 0)
        return {};
    return "0x" + std::string(static_cast<std::size_t>((length + 3) / 4), digit);
}

// Overwrites stop with the answer: No sets it to true and the caller then keeps the dialog open,
// Yes sets it to false.
void DeviceInfoModel::ZelmoQuestionStop(bool& stop)
{
    const std::string question = "The chosen operation for this Zelmo device may allow the HVOUT pins to glitch "
                                 "high during the read back.\r\nIf this is an issue with the board attached to the "
                                 "download cable, then click NO.\r\nIs it safe to verify this Zelmo Device ?\r\n";
    stop = !Ask(question);
}

// Looks up the named device and copies its family, vendor, lengths and ID into the dialog's
// members for the later checks. The entry goes back through the reference and is null when the
// name is unknown. When the package is refused, the members have already been replaced.
bool DeviceInfoModel::CheckDeviceAndPackage(DeviceInfo*& device)
{
    device = Device(m_strDeviceName);
    if (!device) {
        BoxAndLog("Device is not valid.\r\n");
        return false;
    }
    // The data file checks write address length, data length and fuse count into this same
    // database entry. Restoring first lets each OK start from the backup values and not from what
    // an earlier, refused attempt left.
    device->RestoreDeviceBackupValue();
    m_strFamily = deviceinfo::Str(device->GetFamily());
    m_nIRLength = device->GetIRLength();
    m_strVendor = deviceinfo::Str(device->GetVendor());
    m_strComm = deviceinfo::Str(device->GetComm());
    // The qor ID is used for a device that is itself kZev, and also in a kZev chain if the device
    // has a nonzero one. With a qor ID of 0 in such a chain the JTAG ID is taken, as for every
    // remaining device.
    if (m_strComm == kZev)
        m_dwDeviceID = device->GetqorDeviceID();
    else if (m_strChainComm == kZev && device->GetqorDeviceID() != 0)
        m_dwDeviceID = device->GetqorDeviceID();
    else
        m_dwDeviceID = device->GetjtagDeviceID();
    m_nBoundaryScanLength = static_cast<int>(device->GetBSCANLength());
    const PackageList* packages = device->GetDevicePackage();
    // The package must be one the device lists by name; an empty list is refused before the
    // lookup.
    if (packages->GetPackageCount() == 0 || !packages->GetPackage(m_strPackage.c_str())) {
        BoxAndLog("Device Package is not valid.\r\n");
        return false;
    }
    return true;
}

// Takes one of two routes. The full route has CheckDataFile examine the contents; the short one
// refreshes the file's time and checksum and looks at extensions. On either, a No to the read-back
// question refuses the OK.
bool DeviceInfoModel::CheckDataFileStep(DeviceInfo& device)
{
    const std::string& op = m_strOperation;
    const char* o = op.c_str();
    const bool zelmo = IsZelmoIIDevice(m_strDeviceName.c_str()) != 0 &&
                       (m_strAccessMode == "JTAG" || m_strAccessMode == "ATDI");
    // The full route needs a named file and a device and operation that use its contents. A flash
    // behind an FPGA is left out here because OnOK later calls BuildFlashStructure for it.
    const bool pathA = m_strDeviceName != "JTAG-NOP" && !m_strDataFile.empty() && m_strFamily != "Custom" &&
                       !SkipsDataFileCheck(op) && !IsFlashBehindFpgaMode(m_strAccessMode);
    bool stop = false;
    if (pathA) {
        if (CheckDataFile() < 0)
            return false;
        if (IsVerifyOnlyInst(o)) {
            if (IsNarvFamily(m_strFamily.c_str()) && !ExtensionIn(m_strDataFile, {".msk"})) {
                BoxAndLog("Only *.msk Files are supported in this Operation.\r\n");
                return false;
            }
            if (zelmo)
                ZelmoQuestionStop(stop);
        }
        return !stop;
    }
    const bool zelmoOperation = IsReadandSaveInst(o) || IsCalculateChecksumInst(o) || IsVerifyOnlyInst(o);
    if (!m_strDataFile.empty()) {
        // An empty stamp means no time could be had for the file. Time and checksum then keep
        // their stored values and the file is not refused for it.
        const std::string stamp = tarkon::DataFileTimeText(m_strDataFile);
        if (!stamp.empty()) {
            m_strFileTime = stamp;
            unsigned long checksum = 0;
            char text[16] = "";
            // If no checksum can be read, text stays empty and the old checksum is cleared, so it
            // cannot be taken for the new file's. The format pads to four digits: 0x5F becomes
            // 0x005F.
            if (Jedec_read_Checksum(m_strDataFile.c_str(), checksum) >= 0)
                std::snprintf(text, sizeof text, "0x%04lX", checksum);
            m_strChecksum = text;
        }
        if (zelmo && zelmoOperation) {
            ZelmoQuestionStop(stop);
            if (stop)
                return false;
        }
        // Read-and-save in an SPI flash mode may write to a file of another extension; the two
        // family rules below apply to the other access modes.
        const bool spiFlash = IsSpiFlashMode(m_strAccessMode);
        if (IsReadandSaveInst(o) && !spiFlash) {
            if (IsNarvFamily(m_strFamily.c_str()) && !ExtensionIn(m_strDataFile, {".isc", ".xxx"})) {
                BoxAndLog("Only *.xxx or *.isc Files are supported in this Operation.\r\n");
                return false;
            }
            if (deviceinfo::ContainsNoCase(m_strFamily, "BrenvokWembo") &&
                !ExtensionIn(m_strDataFile, {".rbk", ".rbka"})) {
                BoxAndLog("Only *.rbk and *.rbka Files are supported in this Operation.\r\n");
                return false;
            }
        }
        return true;
    }
    (void)device;
    // Reached without a data file too, for instance by a checksum calculation, which needs none
    // but still raises the question about the HVOUT pins.
    if (zelmo && zelmoOperation)
        ZelmoQuestionStop(stop);
    return !stop;
}

// Each accepted state leaves the vector fields consistent with itself: what belongs to another
// state, such as a vector file, mask or LVDS text, is cleared so that it does not stay with the
// device.
bool DeviceInfoModel::CheckIOState(DeviceInfo& device)
{
    m_strIOState = Trimmed(Text(kDiIOState));
    if (!IsItem(Box(kDiIOState), m_strIOState)) {
        BoxAndLog("Device state is not valid.\r\n");
        return false;
    }
    // Shared by the states that work from a BSDL file. The file describes one package's pins, so
    // the choice "All" is refused like an empty one.
    const auto packageAndBsdl = [this] {
        m_strPackage = Text(kDiPackage);
        m_strBsdlFile = Text(kDiBsdlFile);
        if (m_strPackage.empty() || m_strPackage == "All") {
            Box("Please select specific package for current device.\r\n");
            return false;
        }
        if (m_strBsdlFile.empty()) {
            Box("Please enter the BSDL file.\r\n");
            return false;
        }
        return true;
    };
    const FamilyList* family = Family(m_strFamily);
    // The fill digit follows the family's first boundary scan control: a default of 1 gives 'F',
    // another default gives '0'. An unknown family or an empty list also gives '0', which keeps
    // front() from being called on an empty list.
    const auto captureDigit = [family] {
        if (!family || family->GetListBScanControl().empty())
            return '0';
        return family->GetListBScanControl().front().DefaultValue == 1 ? 'F' : '0';
    };
    // Leaves m_strBsdlFile alone because Capture must keep it; the other states clear it
    // themselves.
    const auto noVector = [this] {
        m_strIOVectorFile.clear();
        m_strIOVectorMask.clear();
        m_strIOLVDS.clear();
        m_pIOVectorBits.reset();
    };
    if (m_strIOState == "Dynamic IO" || m_strIOState == "Custom") {
        m_strIOVectorFile = Text(kDiIOVectorFile);
        // With a vector already set and the file field empty, the editor is not opened again and
        // the existing vector stands. In the other cases package and BSDL file must be given
        // before editing starts.
        if (!m_bIOVectorSet || !m_strIOVectorFile.empty()) {
            if (!packageAndBsdl())
                return false;
            // Marks the editor call as coming from OK. The flag is lowered before rc is tested, so
            // a cancelled edit does not leave it raised.
            m_bInOK = true;
            const int rc = EditCustomIOVector();
            m_bInOK = false;
            if (rc != 0)
                return false;
            if (m_strIOState == "Custom") {
                m_strIOVectorMask.clear();
                m_strIOLVDS.clear();
            }
        }
    } else if (m_strIOState == "All 1's" || m_strIOState == "All 0's") {
        m_strIOVector = FillVector(m_nBoundaryScanLength, m_strIOState == "All 1's" ? 'F' : '0');
        m_strBsdlFile.clear();
        noVector();
        m_bInOK = false;
    } else if (m_strIOState == "Capture") {
        if (!packageAndBsdl())
            return false;
        const std::size_t dash = m_strPackage.find('-');
        // The pin count is the number before the first dash: "100-TQFP" gives 100. A name without
        // a dash gives 0, which then has to equal the pin count of the BSDL file.
        const int pins = dash == std::string::npos ? 0 : std::atoi(m_strPackage.substr(0, dash).c_str());
        m_pBsdlParser = std::make_unique<BScanParser>();
        // The pin map is obtained from the parser, so the pointer is dropped together with the old
        // parser. The failure returns below then leave it null and not pointing at the replaced
        // one.
        m_pPinMap = nullptr;
        if (m_pBsdlParser->Initialize(m_strBsdlFile.c_str(), m_context.g_strStartDir.c_str()) < 0) {
            Box("BScan register not found.\r\n");
            return false;
        }
        if (m_pBsdlParser->Read() < 0) {
            Box("BSDL file is not valid.\r\n");
            return false;
        }
        m_pBsdlParser->CloseFile();
        m_pPinMap = m_pBsdlParser->GetPinMap();
        // From here on the length comes from the BSDL file and replaces the database's, so the
        // capture vector below is sized by the register the file describes.
        m_nBoundaryScanLength = m_pPinMap ? m_pPinMap->GetBScanLength() : 0;
        if (!m_pPinMap || pins != m_pPinMap->GetNumberOfPins()) {
            Box("BSDL file: Pins Number doesn't match selected device package.\r\n");
            return false;
        }
        m_strIOVector = FillVector(m_nBoundaryScanLength, captureDigit());
        noVector();
    } else {
        m_strIOVector = FillVector(m_nBoundaryScanLength, captureDigit());
        m_strBsdlFile.clear();
        noVector();
    }
    (void)device;
    return true;
}

// The pattern holds one character for each instruction register bit, so an IR length of 8 needs
// eight. OnOK must have taken m_nIRLength from its field before this runs.
bool DeviceInfoModel::CheckBypassPattern(DeviceInfo& device)
{
    const std::string mismatch =
        "Instruction Register Length and Instruction Bypass Pattern Length does not match.\r\n";
    // A negative length converted to size_t would become huge and assign() would try to build a
    // string of that size; it is taken as 0.
    const std::size_t n = static_cast<std::size_t>(m_nIRLength > 0 ? m_nIRLength : 0);
    if (m_strBypassInstr.empty()) {
        // An instruction of all ones is BYPASS by the JTAG standard, so it can be built from the
        // length alone. A Custom device brings its own pattern, which may be of another length;
        // that is why the size is tested afterwards.
        if (deviceinfo::Str(device.GetFamily()) != "Custom")
            m_strBypassInstr.assign(n, '1');
        else
            m_strBypassInstr = deviceinfo::Str(device.GetInstructionBypassPattern());
        if (m_strBypassInstr.size() != n) {
            BoxAndLog(mismatch);
            return false;
        }
    } else if (IsBypassInst(m_strOperation.c_str()) && m_strBypassInstr == "010001") {
        // For a bypass operation this pattern is rebuilt and not measured: with an IR length of 8
        // it becomes 11111111, where six characters against eight would have been refused.
        m_strBypassInstr.assign(n, '1');
    } else if (m_strBypassInstr.size() != n) {
        BoxAndLog(mismatch);
        return false;
    }
    return true;
}

// Checks the structures set up in the separate option dialogs. One with an empty required entry is
// discarded, so the user has to set it up anew and the next OK does not find the half-filled one.
bool DeviceInfoModel::CheckSubOptions()
{
    const char* op = m_strOperation.c_str();
    const char* family = m_strFamily.c_str();
    if (IsMDRInst(op) != 0 && IsDunor1Family(family)) {
        const std::string kelmix = "Please Setup the Kelmix structure,\r\nby clicking the Kelmix Options button.\r\n";
        if (!m_pMDROption) {
            Box(kelmix);
            return false;
        }
        const char* programn = m_pMDROption->GetPROGRAMN();
        if (programn && std::string(programn) != "QorEN") {
            for (const char* field :
                 {m_pMDROption->GetBSDLFile(), m_pMDROption->GetMDRIOState(), m_pMDROption->GetIOProgramVector(),
                  m_pMDROption->GetIOProgramMaskVector(), m_pMDROption->GetIOProgramHighVector(),
                  m_pMDROption->GetIOProgramLowVector()})
                if (Empty(field)) {
                    // The field pointers and programn were handed out by this object, so nothing
                    // may read them after the reset; the function returns at once.
                    m_pMDROption.reset();
                    Box(kelmix);
                    return false;
                }
        }
    }
    const int program = IsProgramInst(op);
    if (program == 11 || program == 12) {
        const std::string userFlash =
            "Please Setup the User FLASH structure,\r\nby clicking the User FLASH Options button.\r\n";
        if (!m_pUSFOption) {
            Box(userFlash);
            return false;
        }
        const char* file = m_pUSFOption->GetUSFFile();
        const int start = m_pUSFOption->GetStartEBR();
        const int end = m_pUSFOption->GetEndEBR();
        // Both EBR numbers must lie in 0 to 4, ends included: 0 and 4 pass, -1 or 5 discards the
        // structure.
        if ((file && !*file) || start < 0 || start > 4 || end < 0 || end > 4) {
            m_pUSFOption.reset();
            Box(userFlash);
            return false;
        }
    }
    const bool protect = IsOperationNeedFlashProtect(op) != 0;
    const bool encrypt = IsOperationNeedEncryptKey(op) != 0;
    if ((IsDunorFamily(family) || IsJuvo2Family(family)) && protect) {
        // With no key at all the object is left as it is, since it may carry the other key; an
        // empty key below discards the whole object.
        if (!m_pSecurityOption || !m_pSecurityOption->GetProtectKey()) {
            Box("Please Setup the User Security structure,\r\nby clicking the Protection Key button.\r\n");
            return false;
        }
        if (!*m_pSecurityOption->GetProtectKey()) {
            m_pSecurityOption.reset();
            Box("Please Setup the Security structure,\r\nby clicking the Protection Key button.\r\n");
            return false;
        }
    }
    if (encrypt) {
        if (!m_pSecurityOption || !m_pSecurityOption->GetSecurityKey()) {
            Box("Please Setup the User Security structure,\r\nby clicking the Security Key button.\r\n");
            return false;
        }
        // Security instruction 5 may go ahead with an empty key, though the key pointer itself
        // must still be there.
        if (!*m_pSecurityOption->GetSecurityKey() && IsSecurityInst(op) != 5) {
            m_pSecurityOption.reset();
            Box("Please Setup the Security structure,\r\nby clicking the Security Key button.\r\n");
            return false;
        }
    }
    // Keys the chosen operation has no use for are dropped here, after both key tests, so that
    // they are not kept with the device.
    if (m_pSecurityOption && !protect && !encrypt && !IsSlaveSPIEncryptionInst(op))
        m_pSecurityOption.reset();
    // The result is a category: 2, 5 and 7 need a file with zu_ASSP enabled, 3, 5 and 6 one with
    // the OTP option, so 5 needs both.
    const int secure = IsProgramSecureInst(op);
    const char* file = m_strDataFile.c_str();
    if ((secure == 2 || secure == 5 || secure == 7) && GetJEDEC_zuASSP(file) == 0) {
        Box("File " + m_strDataFile + "\r\nThe zu_ASSP is not enabled. The operation is not supported.");
        return false;
    }
    if (secure == 3 || secure == 5 || secure == 6) {
        const int g = Jedec_read_Secure(file);
        bool otp = false;
        // These G values count as OTP; 0, 1 and 9, for example, do not. CheckJedecSecurityOptions
        // uses the same set, and the two must be changed together.
        for (int v : {2, 3, 4, 5, 6, 7, 11, 13, 15})
            otp = otp || g == v;
        if (!otp) {
            Box("File " + m_strDataFile +
                "\r\nThe OTP (one time programmable) option is not enabled. The operation is not supported.");
            return false;
        }
    }
    if (IsProtectInst(op) && IsProgramInst(op)) {
        // Results 1 and 0 are judged against the operation; another result passes both tests.
        const int encrypted = GetJEDEC_Encrypted(file);
        const bool needsEncrypted = IsOperationNeedEncryptFile(op) != 0;
        if (encrypted == 1 && !needsEncrypted) {
            Box("File " + m_strDataFile + "\r\nis encrypted. A Regular JEDEC File required for this operation.");
            return false;
        }
        if (encrypted == 0 && needsEncrypted) {
            Box("File " + m_strDataFile + "\r\nis not encrypted. An Encrypted JEDEC File required for this operation.");
            return false;
        }
    }
    return true;
}

// Runs the checks in an order where later ones use what earlier ones stored. A return that leaves
// endResult untouched keeps the dialog open; 1 accepts the settings and 2 hands over to the flash
// set-up. Members are overwritten along the way, so a refused OK still changes them.
void DeviceInfoModel::OnOK()
{
    m_requests.WaitCursor(true);
    // The destructor takes the wait cursor away on each of the many returns below, so none of them
    // has to.
    struct Arrow {
        DeviceInfoRequests& r;
        ~Arrow() { r.WaitCursor(false); }
    } arrow{m_requests};

    m_strPartDescription = Text(kDiPartDescription);
    m_strDeviceName = Trimmed(Text(kDiDeviceName));
    m_strDataFile = Text(kDiDataFile);
    m_strMaskFile = Text(kDiMaskFile);
    m_strReadBackFile = Text(kDiReadBackFile);
    m_strPackage = Text(kDiPackage);

    // This dialog sets up no flash programmer (its checks could never pass
    // for one): a typed name of one hands over to its set-up as Select does.
    if (IsFlashProgrammerName(m_strDeviceName.c_str())) {
        if (DeviceInfo* programmer = Device(m_strDeviceName)) {
            m_strFamily = deviceinfo::Str(programmer->GetFamily());
            // The access mode and option structures belong to the device chosen before and would
            // not fit the programmer. If the database has no such entry, the name goes through the
            // ordinary checks instead.
            m_strAccessMode.clear();
            m_pFlashDevice.reset();
            m_pMDROption.reset();
            m_pUSFOption.reset();
            m_pSecurityOption.reset();
            endResult = 2;
            return;
        }
    }

    DeviceInfo* device = nullptr;
    if (!CheckDeviceAndPackage(device))
        return;
    // The field replaces the database's length: a disabled one holds the
    // device's own, or for an SVF or STAPL device the length its file gives.
    m_nIRLength = static_cast<int>(std::strtoul(Text(kDiIRLength).c_str(), nullptr, 10));
    // strtoul gives 0 for empty or non-numeric text, so both are refused here together with a
    // typed 0.
    if (m_nIRLength == 0) {
        BoxAndLog("Device Instruction Length is not valid.\r\n");
        return;
    }
    m_strOperation = Trimmed(Text(kDiOperation));
    if (!IsItem(Box(kDiOperation), m_strOperation)) {
        BoxAndLog("Operation is not valid.\r\n");
        return;
    }
    if (m_strDeviceName != "JTAG-NOP" && m_strDataFile.empty() && !NeedsNoDataFile(m_strOperation)) {
        BoxAndLog("Please Select the Device Data File.\r\n");
        return;
    }
    if (!CheckDataFileStep(*device) || !CheckIOState(*device))
        return;
    // A disabled list keeps the stored value: the user cannot change it, so it
    // cannot be refused.
    m_strSvfVendor = Trimmed(Text(kDiSvfVendor));
    if (m_controls[kDiSvfVendor].enabled && !IsItem(Box(kDiSvfVendor), m_strSvfVendor)) {
        BoxAndLog("Device SVF Vendor is not valid.\r\n");
        return;
    }
    // These vendors fix the processor, whatever was stored before.
    if (m_strSvfVendor == "XILINX" || m_strSvfVendor == "ALTERA")
        m_strSvfProcessor = "SVF Processor";
    m_strTckFrequency = Trimmed(Text(kDiTckFrequency));
    if (m_controls[kDiTckFrequency].enabled && !IsItem(Box(kDiTckFrequency), m_strTckFrequency)) {
        BoxAndLog("Device frequency is not valid.\r\n");
        return;
    }
    if (!CheckBypassPattern(*device))
        return;
    m_bReinitialize = m_controls[kDiReinitialize].checked;
    m_bDebugMode = m_controls[kDiDebugMode].checked;
    if (IsFPGADevice(m_context, m_strFamily.c_str())) {
        m_strMaskFile = Text(kDiMaskFile);
        const Package* first = device->GetDevicePackage()->GetPackage(0);
        const std::string jdf = first ? deviceinfo::Str(first->GetJDF()) : "";
        // With no mask file entered, the database folder is searched, subfolders included, for the
        // file the first package names. Of several matches the last one found is kept; with none
        // the mask stays empty and OK goes on.
        if (m_strMaskFile.empty() && !jdf.empty()) {
            CFileFinder finder;
            finder.Recursive() = true;
            finder.SetFolder(m_context.g_strDatabaseDir);
            if (finder.FindFiles(jdf, true))
                for (const CFoundFile& found : finder.GetFiles())
                    m_strMaskFile = found.name;
        }
    }
    if (IsFlashBehindFpgaMode(m_strAccessMode)) {
        if (!BuildFlashStructure())
            return;
    } else {
        m_pFlashDevice.reset();
    }
    // Comes after the data file step because CheckDataFile may have switched m_strOperation to a
    // secured variant; the option rules then apply to the operation that will really be stored.
    if (!CheckSubOptions())
        return;
    endResult = 1;
}

} // namespace dialogs
