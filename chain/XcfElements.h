#pragma once

#include <cstdint>
#include <string_view>

namespace chain {

// The element codes of chain files. The gaps (3, 7, 124, 125) are codes no
// element carries. AlgTemplate has a code of its own so that reading a flash
// device keeps the template name that writing it put in the file.
enum XcfElement : uint32_t {
    kQorXCF = 1, kComment = 2, kChain = 4, kDevice = 5, kComm = 6, kPos = 8, kRef = 9,
    kVendor = 10, kName = 11, kPON = 12, kFile = 13, kJedecChecksum = 14, kOperation = 15,
    kBypass = 16, kInstrLen = 17, kInstrVal = 18, kBScanLen = 19, kBScanVal = 20, kOption = 21,
    kIOState = 22, kIOVector = 23, kReinitialize = 24, kOverideUES = 25, kUsercode = 26,
    kAutoIncrement = 27, kTCKFrequency = 28, kSVFProcessor = 29, kProjectOptions = 30,
    kProgram = 31, kProcess = 32, kOperationOverride = 33, kStartTAP = 34, kEndTAP = 35,
    kAvoidTLR = 36, kContinueOnError = 37, kDeGlitch = 38, kPinSetting = 39, kFamily = 40,
    kPackage = 41, kIOVectorData = 42, kIOVectorFile = 43, kBSDLFile = 44, kSVFVendor = 45,
    kIDCode = 46, kTCKDelay = 47, kFileTime = 48, kMCtrl = 49, kDisableCheckBoard = 50,
    kSequentializeEnableDisable = 51, kBSDLFilename = 52, kISCDataFile = 53,
    kISCOutputDataFile = 54, kDebugMode = 55, kSelectedPos = 56, kIDCodeInst = 57,
    kIDCodeMask = 58, kUserCodeInst = 59, kUserCodeMask = 60, kPreloadLength = 61,
    kActionList = 62, kAction = 63, kProcedureList = 64, kProcedure = 65, kISCDataCRC = 66,
    kVerifyUsercode = 67, kAccessMode = 68, kParityCheck = 69, kConditionalErase = 70,
    kByteShiftCtrl = 71, kAdaptProg = 72, kAdaptProgBit = 73, kAdaptProgPin = 74,
    kAdaptProgOption = 75, kTimeOut = 76, kIOVectorMask = 77, kUSBOptions = 78, kPortAdd = 79,
    kDONEConnect = 80, kPROGConnect = 81, kINITConnect = 82, kReadBackFile = 83, kMaskFile = 84,
    kFPGALoader = 85, kCPLDDevice = 86, kFlashDevice = 87, kFPGADevice = 88, kAddressBase = 89,
    kDataSize = 90, kDeviceSize = 91, kNumberOfDevices = 92, kWEConnect = 93,
    kBUSYConnect = 94, kEndAddress = 95, kLocalChainList = 96, kLocalDevice = 97,
    kIOLVDSPair = 98, kMDRMode = 99, kMDR_BSDLFile = 100, kMDR_PROGRAMN = 101,
    kMDR_IOState = 102, kIOProgramVector = 103, kIOProgramMaskVector = 104,
    kIOProgramHighVector = 105, kIOProgramLowVector = 106, kIOProgramDMaskVector = 107,
    kMDR_IOLVDSPair = 108, kMDR_Delay = 109, kReInitialize = 110, kUSFMode = 111,
    kUSFFile = 112, kUSFStart = 113, kUSFEnd = 114, kSECUREMode = 115, kProtect = 116,
    kKeyDisplay = 117, kKeyLock = 118, kReErase = 119, kProcessMode = 120, kAdaptProgN = 121,
    kSecure = 122, kMDR_TRST = 123, kBekFile = 126, kBekPass = 127, kProtectKey = 128,
    kUSBID = 129, kSecurityKey = 130, kAlgTemplate = 131,
};

// The code of an element name (exact, case-sensitive); 0 for a name that is
// not one of the format.
uint32_t ElementCode(std::string_view name);
// The number of names the format knows.
int ElementCount();

} // namespace chain
