/*
 * Translates in both directions between the element names of an XDF file and their integer codes,
 * with one constant table as the source for both. Name to code goes through a hash map that is
 * filled from the table on the first call; code to name walks the table itself. An element that is
 * in the enum but has no row in the table is unknown to both functions, so the two lists have to
 * be extended together. After the map is built nothing here changes, so calls don't depend on any
 * order.
 */
#include "devicedb/XdfElements.h"

#include <unordered_map>

namespace devicedb::xdf {

namespace {

// Name and code are paired explicitly because the codes can't serve as array positions: they have
// gaps, for example 91 is followed by 101.
struct Entry {
    std::string_view name;
    int code;
};

// The table is a compile-time constant, so it is ready even when a lookup runs during the start-up
// of other static objects. Each string has to be spelled as it stands in the file, letter case
// included, since the lookup doesn't normalise it. Names and codes have to stay unique: a repeated
// name would keep its first code in the map, and a repeated code would give back its first name.
constexpr Entry kElements[] = {
    {"qorXDF", qorXDF},
    {"Comment", Comment},
    {"Family", Family},
    {"Device", Device},
    {"Comm", Comm},
    {"Vendor", Vendor},
    {"Pins", Pins},
    {"CodeName", CodeName},
    {"FullName", FullName},
    {"AlgoOption", AlgoOption},
    {"Bitmap_Transformation", Bitmap_Transformation},
    {"QorID", QorID},
    {"JtagID", JtagID},
    {"IDSize", IDSize},
    {"IRLength", IRLength},
    {"RowWidth", RowWidth},
    {"ColWidth", ColWidth},
    {"UESPhysicalBits", UESPhysicalBits},
    {"qorUESLogicalBits", qorUESLogicalBits},
    {"jtagUSERCODELogicalBits", jtagUSERCODELogicalBits},
    {"TotalFuses", TotalFuses},
    {"PWP", PWP},
    {"PWE", PWE},
    {"PWV", PWV},
    {"qorUESMask", qorUESMask},
    {"jtagUSERCODEMask", jtagUSERCODEMask},
    {"BScan_Length", BScan_Length},
    {"Type", Type},
    {"PON", PON},
    {"JDFFile", JDFFile},
    {"Operation", Operation},
    {"Package", Package},
    {"IDMask", IDMask},
    {"AlgoTemplate", AlgoTemplate},
    {"ZEVAlgoTemplate", ZEVAlgoTemplate},
    {"INIFile", INIFile},
    {"BypassInst", BypassInst},
    {"AliasName", AliasName},
    {"MCtrl", MCtrl},
    {"Adapter", Adapter},
    {"IDScanMask", IDScanMask},
    {"ArchLength", ArchLength},
    {"IDInstr", IDInstr},
    {"IDInstruction", IDInstruction},
    {"InstructionBypass", InstructionBypass},
    {"BSDLFile", BSDLFile},
    {"BSDLFileTime", BSDLFileTime},
    {"BypassLength", BypassLength},
    {"BypassValue", BypassValue},
    {"InstructionBypassPattern", InstructionBypassPattern},
    {"ReadUSERCODEInst", ReadUSERCODEInst},
    {"TurboAlgoTemplate", TurboAlgoTemplate},
    {"Access", Access},
    {"QelIO", QelIO},
    {"ISCRelease", ISCRelease},
    {"Architecture", Architecture},
    {"XFPFile", XFPFile},
    {"ArchRow", ArchRow},
    {"ReInitialize", ReInitialize},
    {"Compliant1532", Compliant1532},
    {"CDRFixed", CDRFixed},
    {"AliasPON", AliasPON},
    {"Hidden", Hidden},
    {"DebugMode", DebugMode},
    {"FamilyAliasName", FamilyAliasName},
    {"FPGALoaderSupport", FPGALoaderSupport},
    {"Data_Frames", Data_Frames},
    {"Frame_Bytes", Frame_Bytes},
    {"Header_Bytes", Header_Bytes},
    {"Data_Frame_Header", Data_Frame_Header},
    {"Stop_Bytes", Stop_Bytes},
    {"UES_Bytes", UES_Bytes},
    {"Trailer_Bytes", Trailer_Bytes},
    {"End_Bytes", End_Bytes},
    {"FPGADeviceFamily", FPGADeviceFamily},
    {"ControlReg0", ControlReg0},
    {"Frequency", Frequency},
    {"Master_Clock_Frequency", Master_Clock_Frequency},
    {"Clock_divider", Clock_divider},
    {"ControlReg1", ControlReg1},
    {"BitName", BitName},
    {"Address", Address},
    {"Column", Column},
    {"EBR", EBR},
    {"EBRBitName", EBRBitName},
    {"EBRAddress", EBRAddress},
    {"EBRColumn", EBRColumn},
    {"EBRName", EBRName},
    {"Persistent_fuse", Persistent_fuse},
    {"Persistent_fuse_Address", Persistent_fuse_Address},
    {"Persistent_fuse_Column", Persistent_fuse_Column},
    {"Address_range", Address_range},
    {"CFGPinCount", CFGPinCount},
    {"SoftIP", SoftIP},
    {"BitstreamColWidth", BitstreamColWidth},
    {"BitstreamModelTemplate", BitstreamModelTemplate},
    {"Status_Control", Status_Control},
    {"StatusBitName", StatusBitName},
    {"StatusControl", StatusControl},
    {"StatusIndex", StatusIndex},
    {"Voltage_Control", Voltage_Control},
    {"VCCCore", VCCCore},
    {"VCCJ", VCCJ},
    {"PinList", PinList},
    {"BScan_Control", BScan_Control},
    {"BScan_Operation", BScan_Operation},
    {"BScan_Default_Value", BScan_Default_Value},
    {"Programming_Mode_Control", Programming_Mode_Control},
    {"Sync_Ext_Done", Sync_Ext_Done},
    {"Sync_Ext_Done_Address", Sync_Ext_Done_Address},
    {"Sync_Ext_Done_Column", Sync_Ext_Done_Column},
    {"SEDLength", SEDLength},
    {"EBRFile", EBRFile},
    {"STAPLSupport", STAPLSupport},
    {"DisableDeviceSTAPLSupport", DisableDeviceSTAPLSupport},
    {"ICFFile", ICFFile},
    {"Multiboot_fuses", Multiboot_fuses},
    {"Multiboot_cfg_Address", Multiboot_cfg_Address},
    {"Multiboot_chip_sel_Column", Multiboot_chip_sel_Column},
    {"Multiboot_source_sel_Column", Multiboot_source_sel_Column},
    {"Multiboot_auto_add_Column", Multiboot_auto_add_Column},
    {"EColumn", EColumn},
    {"EAddress", EAddress},
};

} // namespace

int ElementCode(std::string_view name)
{
    // Built once, and C++ guarantees that concurrent first calls wait for the one initialisation.
    // The keys are views, not copies, which works because they point at string literals that live
    // as long as the program.
    static const std::unordered_map<std::string_view, int> byName = [] {
        std::unordered_map<std::string_view, int> m;
        for (const auto& e : kElements)
            m.emplace(e.name, e.code);
        return m;
    }();
    // find is used rather than operator[], which would insert unknown names into the shared map.
    const auto it = byName.find(name);
    // 0 can stand for "unknown" because the enum starts at 1; "Family" gives 4, while "family"
    // gives 0.
    return it == byName.end() ? 0 : it->second;
}

std::string_view ElementName(int code)
{
    // A linear walk, so its cost grows with the table, unlike the hashed lookup by name.
    for (const auto& e : kElements) {
        if (e.code == code)
            return e.name;
    }
    // Reached for 0 and for codes in the gaps, such as 3 or 92. The view is default-constructed,
    // so its data() is null and must not be handed on as a C string.
    return {};
}

} // namespace devicedb::xdf
