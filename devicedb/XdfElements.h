#pragma once

#include <string_view>

// The elements of an XDF file and their codes. A reader dispatches on the
// code of an element and on the code of the element that encloses it.
namespace devicedb::xdf {

enum Element : int {
    qorXDF = 1, Comment = 2, Family = 4, Device = 5, Comm = 7, Vendor = 8, Pins = 9, CodeName = 10,
    FullName = 11, AlgoOption = 12, Bitmap_Transformation = 14, QorID = 15, JtagID = 16, IDSize = 17,
    IRLength = 18, RowWidth = 19, ColWidth = 20, UESPhysicalBits = 21, qorUESLogicalBits = 22,
    jtagUSERCODELogicalBits = 23, TotalFuses = 24, PWP = 25, PWE = 26, PWV = 27, qorUESMask = 28,
    jtagUSERCODEMask = 29, BScan_Length = 30, Type = 31, PON = 32, JDFFile = 33, Operation = 34,
    Package = 36, IDMask = 37, AlgoTemplate = 38, ZEVAlgoTemplate = 39, INIFile = 40, BypassInst = 41,
    AliasName = 42, MCtrl = 43, Adapter = 44, IDScanMask = 45, ArchLength = 46, IDInstr = 47,
    IDInstruction = 48, InstructionBypass = 49, BSDLFile = 50, BSDLFileTime = 51, BypassLength = 52,
    BypassValue = 53, InstructionBypassPattern = 54, ReadUSERCODEInst = 55, TurboAlgoTemplate = 56,
    Access = 57, QelIO = 58, ISCRelease = 59, Architecture = 60, XFPFile = 61, ArchRow = 62,
    ReInitialize = 63, Compliant1532 = 64, CDRFixed = 65, AliasPON = 66, Hidden = 67, DebugMode = 68,
    FamilyAliasName = 69, FPGALoaderSupport = 70, Data_Frames = 71, Frame_Bytes = 72, Header_Bytes = 73,
    Data_Frame_Header = 74, Stop_Bytes = 75, UES_Bytes = 76, Trailer_Bytes = 77, End_Bytes = 78,
    FPGADeviceFamily = 79, ControlReg0 = 80, Frequency = 81, Master_Clock_Frequency = 82,
    Clock_divider = 83, ControlReg1 = 84, BitName = 85, Address = 86, Column = 87, EBR = 88,
    EBRBitName = 89, EBRAddress = 90, EBRColumn = 91, EBRName = 101, Persistent_fuse = 102,
    Persistent_fuse_Address = 103, Persistent_fuse_Column = 104, Address_range = 105, CFGPinCount = 106,
    SoftIP = 107, BitstreamColWidth = 108, BitstreamModelTemplate = 109, Status_Control = 110,
    StatusBitName = 111, StatusControl = 112, StatusIndex = 113, Voltage_Control = 114, VCCCore = 115,
    VCCJ = 116, PinList = 117, BScan_Control = 118, BScan_Operation = 119, BScan_Default_Value = 120,
    Programming_Mode_Control = 121, Sync_Ext_Done = 122, Sync_Ext_Done_Address = 123,
    Sync_Ext_Done_Column = 124, SEDLength = 125, EBRFile = 126, STAPLSupport = 127,
    DisableDeviceSTAPLSupport = 128, ICFFile = 129, Multiboot_fuses = 130, Multiboot_cfg_Address = 131,
    Multiboot_chip_sel_Column = 132, Multiboot_source_sel_Column = 133, Multiboot_auto_add_Column = 134,
    EColumn = 135, EAddress = 136,
};

// The code of an element name (compared exactly); 0 for a name that is not
// an element of the format.
int ElementCode(std::string_view name);
// The name of a code; empty for an unknown code.
std::string_view ElementName(int code);

} // namespace devicedb::xdf
