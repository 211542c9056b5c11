/*
 * Translates the element names of chain files into the numeric codes of XcfElement. One constant
 * table pairs names with codes, a lookup object is built from it on first use, and the same table
 * gives the number of known names. An element therefore takes part in lookups only once it has
 * both an enumerator in the header and a row here.
 */
#include "chain/XcfElements.h"

#include <iterator>

#include "platform/xmlwalker/ElementNames.h"

namespace chain {
namespace {

// Spelling is part of the format, so a row must match the file text letter for letter:
// "OverideUES" is written with one r, and "Reinitialize" (24) and "ReInitialize" (110) are two
// separate elements that differ in a single capital. Correcting or merging such names would make
// existing files resolve to another code or to none. Each enumerator has exactly one row, and no
// code appears twice.
constexpr platform::ElementNames::Entry kEntries[] = {
    {"qorXCF", kQorXCF}, {"Comment", kComment}, {"Chain", kChain}, {"Device", kDevice},
    {"Comm", kComm}, {"Pos", kPos}, {"Ref", kRef}, {"Vendor", kVendor}, {"Name", kName},
    {"PON", kPON}, {"File", kFile}, {"JedecChecksum", kJedecChecksum},
    {"Operation", kOperation}, {"Bypass", kBypass}, {"InstrLen", kInstrLen},
    {"InstrVal", kInstrVal}, {"BScanLen", kBScanLen}, {"BScanVal", kBScanVal},
    {"Option", kOption}, {"IOState", kIOState}, {"IOVector", kIOVector},
    {"Reinitialize", kReinitialize}, {"OverideUES", kOverideUES}, {"Usercode", kUsercode},
    {"AutoIncrement", kAutoIncrement}, {"TCKFrequency", kTCKFrequency},
    {"SVFProcessor", kSVFProcessor}, {"ProjectOptions", kProjectOptions},
    {"Program", kProgram}, {"Process", kProcess}, {"OperationOverride", kOperationOverride},
    {"StartTAP", kStartTAP}, {"EndTAP", kEndTAP}, {"AvoidTLR", kAvoidTLR},
    {"ContinueOnError", kContinueOnError}, {"DeGlitch", kDeGlitch},
    {"PinSetting", kPinSetting}, {"Family", kFamily}, {"Package", kPackage},
    {"IOVectorData", kIOVectorData}, {"IOVectorFile", kIOVectorFile}, {"BSDLFile", kBSDLFile},
    {"SVFVendor", kSVFVendor}, {"IDCode", kIDCode}, {"TCKDelay", kTCKDelay},
    {"FileTime", kFileTime}, {"MCtrl", kMCtrl}, {"DisableCheckBoard", kDisableCheckBoard},
    {"SequentializeEnableDisable", kSequentializeEnableDisable},
    {"BSDLFilename", kBSDLFilename}, {"ISCDataFile", kISCDataFile},
    {"ISCOutputDataFile", kISCOutputDataFile}, {"DebugMode", kDebugMode},
    {"SelectedPos", kSelectedPos}, {"IDCodeInst", kIDCodeInst}, {"IDCodeMask", kIDCodeMask},
    {"UserCodeInst", kUserCodeInst}, {"UserCodeMask", kUserCodeMask},
    {"PreloadLength", kPreloadLength}, {"ActionList", kActionList}, {"Action", kAction},
    {"ProcedureList", kProcedureList}, {"Procedure", kProcedure}, {"ISCDataCRC", kISCDataCRC},
    {"VerifyUsercode", kVerifyUsercode}, {"AccessMode", kAccessMode},
    {"ParityCheck", kParityCheck}, {"ConditionalErase", kConditionalErase},
    {"ByteShiftCtrl", kByteShiftCtrl}, {"AdaptProg", kAdaptProg},
    {"AdaptProgBit", kAdaptProgBit}, {"AdaptProgPin", kAdaptProgPin},
    {"AdaptProgOption", kAdaptProgOption}, {"TimeOut", kTimeOut},
    {"IOVectorMask", kIOVectorMask}, {"USBOptions", kUSBOptions}, {"PortAdd", kPortAdd},
    {"DONEConnect", kDONEConnect}, {"PROGConnect", kPROGConnect},
    {"INITConnect", kINITConnect}, {"ReadBackFile", kReadBackFile}, {"MaskFile", kMaskFile},
    {"FPGALoader", kFPGALoader}, {"CPLDDevice", kCPLDDevice}, {"FlashDevice", kFlashDevice},
    {"FPGADevice", kFPGADevice}, {"AddressBase", kAddressBase}, {"DataSize", kDataSize},
    {"DeviceSize", kDeviceSize}, {"NumberOfDevices", kNumberOfDevices},
    {"WEConnect", kWEConnect}, {"BUSYConnect", kBUSYConnect}, {"EndAddress", kEndAddress},
    {"LocalChainList", kLocalChainList}, {"LocalDevice", kLocalDevice},
    {"IOLVDSPair", kIOLVDSPair}, {"MDRMode", kMDRMode}, {"MDR_BSDLFile", kMDR_BSDLFile},
    {"MDR_PROGRAMN", kMDR_PROGRAMN}, {"MDR_IOState", kMDR_IOState},
    {"IOProgramVector", kIOProgramVector}, {"IOProgramMaskVector", kIOProgramMaskVector},
    {"IOProgramHighVector", kIOProgramHighVector}, {"IOProgramLowVector", kIOProgramLowVector},
    {"IOProgramDMaskVector", kIOProgramDMaskVector}, {"MDR_IOLVDSPair", kMDR_IOLVDSPair},
    {"MDR_Delay", kMDR_Delay}, {"ReInitialize", kReInitialize}, {"USFMode", kUSFMode},
    {"USFFile", kUSFFile}, {"USFStart", kUSFStart}, {"USFEnd", kUSFEnd},
    {"SECUREMode", kSECUREMode}, {"Protect", kProtect}, {"KeyDisplay", kKeyDisplay},
    {"KeyLock", kKeyLock}, {"ReErase", kReErase}, {"ProcessMode", kProcessMode},
    {"AdaptProgN", kAdaptProgN}, {"Secure", kSecure}, {"MDR_TRST", kMDR_TRST},
    {"BekFile", kBekFile}, {"BekPass", kBekPass}, {"ProtectKey", kProtectKey},
    {"USBID", kUSBID}, {"SecurityKey", kSecurityKey}, {"AlgTemplate", kAlgTemplate},
};

} // namespace

// Callers can compare the result with the XcfElement enumerators directly. Since no row uses code
// 0, a zero result cannot be confused with a real element.
uint32_t ElementCode(std::string_view name)
{
    // Built once, on the first call, and then kept for the rest of the program. The language makes
    // this initialization happen once even if several threads arrive together, and kEntries, being
    // constexpr, is ready however early that first call comes.
    static const platform::ElementNames names(kEntries);
    return names.Code(name);
}

// Counts rows, not the highest code: the table has 127 rows while the codes run up to 131, because
// four numbers are left out. Do not use the result as a bound when looping over codes or sizing an
// array indexed by them.
int ElementCount() { return static_cast<int>(std::size(kEntries)); }

} // namespace chain
