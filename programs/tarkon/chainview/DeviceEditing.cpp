/*
 * Carries one device of the chain through the editor that suits it and writes the result back once
 * the user confirms. The fill functions copy the device into plain dialog fields, the editors work
 * on those or on a copy of the device, and the store functions change the project. A user who
 * picks another kind of part inside a dialog is sent on to the matching editor, with a restart
 * record carrying the picked name between rounds. Checks on the chain's type and access modes run
 * before the ordinary device record is changed.
 */
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "chain/IscActionList.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/chainview/DeviceEditors.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"

namespace chainview {

namespace {

// Longest text taken from a dialog field into the device; Field cuts off what goes beyond it
// without a message.
constexpr std::size_t kFieldLimit = 399;
std::string Field(const std::string& t)
{
    return t.substr(0, kFieldLimit);
}

// Either the name or the family is enough. EditDevice uses this both to choose the first editor
// and to see whether a picked part still belongs to the ISC dialog.
bool IsIsc(const std::string& name, const std::string& family)
{
    return name == "JTAG-ISC" || family == "IEEE 1532";
}

// A register text, first character the most significant bit, as bits with
// bit 0 first; characters missing from a short text read as 0.
std::vector<bool> RegisterBits(const std::string& text, int length)
{
    // With length 4 the text "11" sets bits 3 and 2 and leaves bits 1 and 0 clear. Characters
    // beyond length are ignored. The length must not be negative, as it becomes the vector's size;
    // callers check for that.
    std::vector<bool> bits(static_cast<std::size_t>(length), false);
    for (int k = 0; k < length && k < static_cast<int>(text.size()); ++k)
        bits[static_cast<std::size_t>(length - 1 - k)] = text[static_cast<std::size_t>(k)] == '1';
    return bits;
}

// The inverse of RegisterBits, so that an unchanged dialog stores the text
// it was filled from.
std::string RegisterText(const std::vector<bool>& bits, int length)
{
    std::string text(static_cast<std::size_t>(length), '0');
    // Bits the vector does not hold are written as '0', so the text is always length characters
    // long, even if the dialog handed back a shorter vector.
    for (int k = 0; k < length; ++k) {
        const auto bit = static_cast<std::size_t>(length - 1 - k);
        if (bit < bits.size() && bits[bit])
            text[static_cast<std::size_t>(k)] = '1';
    }
    return text;
}

// The actions of a confirmed dialog into the device's list.
void CopyActions(const IscActionList& from, IscActionList& to)
{
    to.DeleteActionList();
    for (int a = 0; a < from.GetActionCount(); ++a) {
        const XcfAction* source = from.GetAction(a);
        XcfAction* action = to.NewAction();
        action->SetActionName(source->GetActionName());
        if (source->IsActionProprietary())
            action->SetActionProprietary();
        const int procedures = source->GetNumberOfProcedure();
        if (procedures <= 0)
            continue;
        // Room for the procedures is made before any is set by index. Procedures without a name
        // are skipped but keep their index, so the later ones do not move up.
        action->Initialize(procedures);
        for (int p = 0; p < procedures; ++p) {
            if (!source->GetProcedureName(p))
                continue;
            action->SetProcedureName(p, source->GetProcedureName(p));
            action->SetProcOption(p, source->GetProcOption(p));
            action->SetProcExecute(p, source->IsExecute(p));
        }
    }
    // The selection is an index into the list, so it is set after the actions exist.
    to.SetSelectedAction(from.GetSelectedAction());
}

void FillJtagIscFromDevice(JtagIscFields& dialog, const XcfChainDev& device)
{
    // A null from the device leaves the field at the default the dialog's constructor gave it,
    // instead of clearing it.
    auto take = [](std::string& field, const char* value) {
        if (value)
            field = value;
    };
    take(dialog.family, device.GetFamily());
    take(dialog.description, device.GetRef());
    take(dialog.name, device.GetName());
    take(dialog.vendor, device.GetVendor());
    if (device.GetBSDLFile()) {
        dialog.bsdlFile = device.GetBSDLFile();
        // For the IEEE 1532 family no BSDL file time is handed to the dialog; for other families
        // the recorded one is.
        dialog.fileTime = Text(device.GetFamily()) == "IEEE 1532" ? "" : Text(device.GetFileTime());
    }
    take(dialog.iscDataFile, device.GetISCDataFile());
    if (device.GetISCDataFileCRC())
        dialog.iscCrc = device.GetISCDataFileCRC();
    take(dialog.iscOutputDataFile, device.GetISCOutputDataFile());
    take(dialog.package, device.GetPackage());
    if (device.GetDeviceID())
        dialog.deviceId = device.GetDeviceID();
    // The mask goes with its instruction: without an instruction both keep their defaults. The
    // same holds for the usercode pair below.
    if (device.GetDeviceIDInst()) {
        dialog.idInstruction = static_cast<std::uint16_t>(device.GetDeviceIDInst());
        dialog.idMask = device.GetDeviceIDMask();
    }
    if (device.GetDeviceUsercodeInst()) {
        dialog.usercodeInstruction = static_cast<std::uint16_t>(device.GetDeviceUsercodeInst());
        dialog.usercodeMask = device.GetDeviceUsercodeMask();
    }
    const XcfDevOption* options = device.GetDeviceOption();
    dialog.ioVectorFile = Text(options->GetIOVectorFile(0));
    dialog.ioState = Text(options->GetIOState(0));
    if (options->GetPreloadLength() > 0) {
        dialog.preloadLength = options->GetPreloadLength();
        dialog.preloadBits = HexTextToBits(Text(options->GetIOVector()), dialog.preloadLength);
    }
    // The stored text is read as hexadecimal; a missing one becomes "" and so gives 0, which the
    // store function writes back as an empty text.
    dialog.usercode = static_cast<std::uint32_t>(std::strtoul(Text(options->GetUSERCODE()).c_str(), nullptr, 16));
    const XcfDevBypass* bypass = device.GetByPass();
    // Register lengths of 0 mean that nothing is recorded, and the dialog keeps its own defaults.
    if (bypass->GetInstrLen() > 0) {
        dialog.irLength = bypass->GetInstrLen();
        dialog.bypassInstruction = RegisterBits(Text(bypass->GetInstr()), dialog.irLength);
    }
    if (bypass->GetBypassLen() > 0) {
        dialog.bypassLength = bypass->GetBypassLen();
        dialog.bypassValue = RegisterBits(Text(bypass->GetBypassVal()), dialog.bypassLength);
    }
    dialog.actions = std::make_unique<IscActionList>();
    const IscActionList* actions = device.GetActionList();
    const char* selected = actions ? actions->GetSelectedActionName() : nullptr;
    // An absent selected action or operation counts as a mismatch.
    if (selected && device.GetOperation() && std::string(selected) == device.GetOperation()) {
        dialog.actions = std::make_unique<IscActionList>(actions);
        dialog.operation = selected;
    } else {
        dialog.actions->NewAction()->SetActionName("Bypass");
        dialog.actions->SetSelectedAction(0);
        dialog.operation = "Bypass";
    }
}

} // namespace

// Starting values for a dialog that is not filled from a device. They matter after a restart, when
// EditDevice sets just the name, family, package and description; a normal fill overwrites them
// with the device's own values.
DeviceInfoFields::DeviceInfoFields()
{
    irLength = 5;
    ioState = "HighZ";
    svfProcessor = "SVF Processor";
    svfVendor = "JTAG STANDARD";
    overrideUes = 1;
}
DeviceInfoFields::~DeviceInfoFields() = default;
JtagIscFields::JtagIscFields() = default;
// Defined here, where the action list's full type is included, because destroying the unique_ptr
// to it needs the complete type.
JtagIscFields::~JtagIscFields() = default;

std::vector<std::uint8_t> HexTextToBits(const std::string& text, int bits)
{
    // The byte count is rounded up, so 12 bits take 2 bytes. A length of 0 or less gives an empty
    // vector.
    std::vector<std::uint8_t> bytes(bits > 0 ? (static_cast<std::size_t>(bits) + 7) / 8 : 0, 0);
    std::size_t index = 0;
    // Reading starts at index 2 to step over the "0x" lead, which the text must therefore have.
    // Two digits make one byte: "0xAB40" with 12 bits gives AB 40. A short text leaves the
    // remaining bytes 0, and a single digit left at the end is ignored.
    for (std::size_t i = 2; i + 1 < text.size() && index < bytes.size(); i += 2, ++index)
        bytes[index] = static_cast<std::uint8_t>((_CharToHex(text[i]) << 4) | _CharToHex(text[i + 1]));
    return bytes;
}

std::string BitsToHexText(const std::vector<std::uint8_t>& bytes, int bits)
{
    std::string text = "0x";
    // Whole bytes are written, so the text can hold more digits than the bits need: AB 40 with 12
    // bits gives "0xAB40". Bytes missing from the vector are written as 00, and a length of 0
    // gives just "0x".
    const std::size_t count = bits > 0 ? (static_cast<std::size_t>(bits) + 7) / 8 : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = i < bytes.size() ? bytes[i] : 0;
        text += Hex2HexAnsi(static_cast<unsigned char>(b >> 4));
        text += Hex2HexAnsi(static_cast<unsigned char>(b & 0x0F));
    }
    return text;
}

// Writes a confirmed ISC dialog into the device. Most fields are overwritten even when empty,
// which is how the user clears them; the name, the CRC and the two masks have rules of their own.
// The caller still has to call FinishChange.
void StoreJtagIscFields(XcfChainDev& device, const JtagIscFields& dialog)
{
    // An empty name keeps the device's present one. A new name also drops the name list, which
    // belonged to the part recorded before.
    if (!dialog.name.empty()) {
        device.SetName(Field(dialog.name).c_str());
        device.SetNameList(nullptr);
    }
    device.SetRef(Field(dialog.description).c_str());
    device.SetVendor(Field(dialog.vendor).c_str());
    device.SetFamily(Field(dialog.family).c_str());
    device.SetPackage(Field(dialog.package).c_str());
    device.SetBSDLFilename(Field(dialog.bsdlFile).c_str());
    device.SetFileTime(Field(dialog.fileTime).c_str());
    device.SetISCDataFilename(Field(dialog.iscDataFile).c_str());
    // Without a data file the CRC is cleared. With a file but no CRC from the dialog, the device
    // keeps the value it has.
    if (dialog.iscDataFile.empty())
        device.SetISCDataFileCRC(0);
    else if (dialog.iscCrc)
        device.SetISCDataFileCRC(dialog.iscCrc);
    device.SetISCOutputDataFilename(Field(dialog.iscOutputDataFile).c_str());
    device.SetDeviceID(dialog.deviceId);
    device.SetDeviceIDInst(dialog.idInstruction);
    // Three cases: no instruction clears the mask, an instruction with a mask stores it, and an
    // instruction with mask 0 leaves the device's present mask in place. The usercode mask below
    // follows the same rule.
    if (!dialog.idInstruction || dialog.idMask)
        device.SetDeviceIDMask(dialog.idInstruction ? dialog.idMask : 0);
    device.SetDeviceUsercodeInst(dialog.usercodeInstruction);
    if (!dialog.usercodeInstruction || dialog.usercodeMask)
        device.SetDeviceUsercodeMask(dialog.usercodeInstruction ? dialog.usercodeMask : 0);

    XcfDevOption* options = device.GetDeviceOption();
    options->SetIOState(0, dialog.ioState.empty() ? "HIGHZ" : Field(dialog.ioState).c_str());
    options->SetIOVectorFile(0, Field(dialog.ioVectorFile).c_str());
    options->SetBSDLFile(Field(dialog.bsdlFile).c_str());
    // The ISC dialog offers none of these options, so they are set to fixed values and nothing
    // remains from the device that held this slot before.
    options->SetAutoIncrement(0);
    options->SetTCKFrequency(1.0f);
    options->SetSVFProcessor("");
    options->SetSVFVendor("");
    options->SetReinitialize(0);
    options->SetOverrideUES(0);
    char usercode[16] = "";
    // Written as eight digits, so 0x1A2B becomes "00001A2B". A usercode of 0 is stored as an empty
    // text instead of eight zeros.
    if (dialog.usercode)
        std::snprintf(usercode, sizeof usercode, "%.8X", static_cast<unsigned>(dialog.usercode));
    options->SetUSERCODE(usercode);
    // Length and vector are cleared together, so no vector remains whose length is recorded as 0.
    if (dialog.preloadLength < 1) {
        options->SetPreloadLength(0);
        options->SetIOVector("");
    } else {
        options->SetPreloadLength(dialog.preloadLength);
        options->SetIOVector(BitsToHexText(dialog.preloadBits, dialog.preloadLength).c_str());
    }

    XcfDevBypass* bypass = device.GetByPass();
    if (dialog.irLength < 1) {
        bypass->SetInstrLen(0);
    } else {
        bypass->SetInstrLen(dialog.irLength);
        // The text is a local string that is passed by a writable pointer, which is why data() is
        // used here and not c_str().
        std::string text = RegisterText(dialog.bypassInstruction, dialog.irLength);
        bypass->SetInstr(text.data());
    }
    if (dialog.bypassLength < 1) {
        bypass->SetBypassLen(0);
    } else {
        bypass->SetBypassLen(dialog.bypassLength);
        std::string text = RegisterText(dialog.bypassValue, dialog.bypassLength);
        bypass->SetBypassVal(text.data());
    }

    IscActionList* actions = device.GetActionList() ? device.GetActionList() : device.NewActionList();
    if (dialog.actions)
        CopyActions(*dialog.actions, *actions);
    else
        actions->DeleteActionList();
    // The operation is taken from the selected action. This keeps the two equal, which
    // FillJtagIscFromDevice requires before it shows the stored actions again.
    device.SetOperation(actions->GetSelectedActionName());
}

// One run of Edit Device: the restart record names the device the next
// Device Information dialog shows instead of the chain device.
struct CMyListView::RestartRecord {
    bool set = false;
    std::string name, family, package, ref;
    void Take(std::string n, std::string f, std::string p, std::string r)
    {
        name = std::move(n), family = std::move(f), package = std::move(p), ref = std::move(r);
        set = true;
    }
};

void CMyListView::OnEditDevice()
{
    EditDevice(GetSelectedItem());
}

// Prepares the ISC dialog for a part picked in the Device Information dialog, from the database
// instead of the chain device. For another family, or without a database, the dialog stays at its
// defaults; an unknown name fills in the family alone.
void CMyListView::FillJtagIscForPicked(JtagIscFields& dialog, const std::string& family, const std::string& name)
{
    if (family != "IEEE 1532")
        return;
    const DeviceList* db = m_context.g_pDeviceList.get();
    const FamilyList* list = db ? db->GetFamily("IEEE 1532") : nullptr;
    if (!list)
        return;
    dialog.family = "IEEE 1532";
    const DeviceInfo* info = list->GetDeviceWithCodeName(name.c_str());
    if (!info)
        return;
    dialog.name = name;
    const std::string bsdl = Text(info->GetBSDLFile());
    if (!bsdl.empty()) {
        // A database file that cannot be read is left out, so the dialog does not open on a path
        // that leads nowhere. The time is cleared along with it, since it would describe a
        // different file.
        dialog.bsdlFile = IsFileReadable(bsdl.c_str()) ? bsdl : "";
        dialog.fileTime.clear();
    }
}

// Runs a flash or loader editor on a copy, so leaving it without OK changes nothing in the
// project. Restart tells EditDevice to show the Device Information dialog next; Done ends the
// edit, whether it was stored or dropped.
CMyListView::EditorEnd CMyListView::RunFlashEditor(int chain, int device, const std::string& name,
                                                   const std::string& accessMode, const XcfChainDev* source,
                                                   bool flashTitle, int row, RestartRecord& restart)
{
    auto copy = std::make_unique<XcfChainDev>(source);
    int result = 0;
    if (name == "Flash Programmer" && accessMode == "FPGA Loader Programming") {
        result = m_editors->RunMultiFlashProgrammer(*copy);
    } else {
        FpgaLoaderSheet sheet;
        if (flashTitle) {
            sheet.rootTitle = "The Flash Programmer";
            sheet.title = "Flash Programmer";
        }
        result = m_editors->RunFpgaLoaderWizard(sheet, *copy);
    }
    XcfChain* holder = m_pProject->GetChain(chain);
    // The slot is looked up again after the editor has closed. If it no longer holds a device, a
    // confirmed edit is dropped.
    XcfChainDev* edited = holder ? holder->GetDevice(device) : nullptr;
    if (result == kEditorOk && edited) {
        // The copy may come from a loader working device and not from the slot itself, so it takes
        // over the slot's position before it is stored there.
        copy->SetPos(edited->GetPos());
        holder->SetDevice(device, copy.get());
        FinishChange(row);
        return EditorEnd::Done;
    }
    // Going back continues with the CPLD that the loader record names, if there is one. Its "N/A"
    // name means that none was chosen and is passed on as empty.
    if (result == kEditorBack) {
        const XcfFPGALoader* loader = copy->GetFPGALoader();
        if (const XcfChainDev* cpld = loader ? loader->GetCPLDDeviceInfo() : nullptr) {
            const std::string cpldName = Text(cpld->GetName());
            restart.Take(cpldName == "N/A" ? "" : cpldName, Text(cpld->GetFamily()), Text(cpld->GetPackage()),
                         Text(cpld->GetRef()));
        }
        // Raised even when no CPLD was found, so the next dialog is filled from the record and not
        // from the flash device in the chain.
        restart.set = true;
        return EditorEnd::Restart;
    }
    return EditorEnd::Done;
}

void CMyListView::FillDeviceInfo(DeviceInfoFields& dialog, XcfChainDev& device, XcfChain& chain)
{
    dialog.name = Text(device.GetName());
    const XcfDevBypass* bypass = device.GetByPass();
    dialog.irLength = bypass->GetInstrLen();
    dialog.bypassInstruction = Text(bypass->GetInstr());
    // A "JTAG-NOP" entry takes no data files, so its file names, time and checksum are left at
    // their defaults.
    if (dialog.name != "JTAG-NOP") {
        dialog.dataFile = Text(device.GetFile());
        dialog.readBackFile = Text(device.GetReadBackFile());
        dialog.maskFile = Text(device.GetMaskFile());
        dialog.fileTime = Text(device.GetFileTime());
        dialog.checksum = Text(device.GetJedecChecksum());
    }
    dialog.operation = Text(device.GetOperation());
    dialog.family = Text(device.GetFamily());
    dialog.package = Text(device.GetPackage());
    dialog.pon = Text(device.GetPON());
    dialog.vendor = Text(device.GetVendor());
    dialog.comm = Text(device.GetComm());
    dialog.description = Text(device.GetRef());
    dialog.chainComm = Text(chain.GetComm());
    // The chain file's byte-shift flag stays with the device.
    dialog.byteShift = device.GetByteShiftControl() ? 1 : 0;

    const XcfDevOption* options = device.GetDeviceOption();
    dialog.ioState = Text(options->GetIOState(0));
    // The vector is turned into bits only for the two states that let the user set pins one by
    // one. The mask applies to "Dynamic IO" alone and uses the same length, so it is read only
    // after that length is known to be positive.
    if (dialog.ioState == "Custom" || dialog.ioState == "Dynamic IO") {
        dialog.preloadLength = options->GetPreloadLength();
        if (dialog.preloadLength > 0) {
            dialog.preloadBits = HexTextToBits(Text(options->GetIOVector()), dialog.preloadLength);
            const std::string mask = Text(options->GetIOVectorMask());
            if (dialog.ioState == "Dynamic IO" && !mask.empty())
                dialog.ioVectorMaskBits = HexTextToBits(mask, dialog.preloadLength);
        }
    }
    dialog.lvds = Text(options->GetIOLVDS());
    dialog.ioVector = Text(options->GetIOVector());
    dialog.ioVectorMask = Text(options->GetIOVectorMask());
    dialog.bsdlFile = Text(options->GetBSDLFile());
    dialog.ioVectorFile = Text(options->GetIOVectorFile(0));
    dialog.autoIncrement = options->GetAutoIncrement();
    // Only the whole part is shown: 1.0 becomes "1" and 2.5 becomes "2".
    dialog.tckFrequency = std::to_string(static_cast<int>(options->GetTCKFrequency()));
    dialog.svfProcessor = Text(options->GetSVFProcessor());
    dialog.svfVendor = Text(options->GetSVFVendor());
    const std::string usercode = Text(options->GetUSERCODE());
    dialog.usercode = Has(usercode, "0x") ? usercode.substr(2) : "";
    dialog.reinitialize = options->IsReinitialize();
    dialog.debugMode = options->IsDebugMode();
    dialog.overrideUes = options->IsOverrideUES();
    if (options->GetAccessMode())
        dialog.accessMode = options->GetAccessMode();
    // For a flash access mode the dialog gets its own copy of the device to edit. Its presence
    // later tells EditDevice which source to hand to the flash editor, and ConfirmDeviceInfo which
    // record to store.
    if (IsFlashAccessMode(dialog.accessMode))
        dialog.loaderWorkingDevice = std::make_unique<XcfChainDev>(&device);
    // These option blocks are copied as well, so changes in the dialog reach the device only when
    // it is confirmed. A device without a block gives null, not an empty block.
    dialog.mdr.reset(options->GetMDROption() ? new MDROption(options->GetMDROption()) : nullptr);
    dialog.usf.reset(options->GetUSFOption() ? new USFOption(options->GetUSFOption()) : nullptr);
    dialog.security.reset(options->GetSecurityOption() ? new SecurityOption(options->GetSecurityOption()) : nullptr);
}

// Opens the first editor by the device's name and family, then loops as long as the user moves on
// to a different kind of part. Every path ends in a confirmed change, a cancel or a missing
// device.
void CMyListView::EditDevice(int nRow)
{
    if (nRow < 0) {
        Refuse("Please select a device.\r\n");
        return;
    }
    // The row names one device by its chain and index, so that equal
    // positions and names in two chains stay apart.
    const ChainRows::Row* row = m_rows.GetRow(nRow);
    // Rows without a device have a negative index and are ignored without a message, as is a view
    // that has no project or no editors.
    if (!row || row->device < 0 || !m_pProject || !m_editors)
        return;
    const int c = row->chain;
    const int d = row->device;
    XcfChain* chain = m_pProject->GetChain(c);
    XcfChainDev* device = chain ? chain->GetDevice(d) : nullptr;
    if (!device)
        return;
    const std::string name = Text(device->GetName());
    const std::string family = Text(device->GetFamily());
    if (family != "IEEE 1532") {
        const FamilyList* list = Family(device->GetFamily());
        // A hidden family cannot be edited, so the call ends silently. IEEE 1532 is left out of
        // the test, as its devices have an editor of their own.
        if (list && IsHidenFamily(list))
            return;
    }

    RestartRecord restart;
    if (IsFlashProgrammerName(name.c_str())) {
        const std::string access = Text(device->GetDeviceOption()->GetAccessMode());
        const bool flashTitle = name == "Flash Programmer" || name == "SPI Flash Programmer";
        if (RunFlashEditor(c, d, name, access, device, flashTitle, nRow, restart) == EditorEnd::Done)
            return;
    } else if (IsIsc(name, family)) {
        JtagIscFields isc;
        FillJtagIscFromDevice(isc, *device);
        const int result = m_editors->RunJtagIscDeviceInformation(isc);
        if (result == kEditorOk) {
            StoreJtagIscFields(*device, isc);
            FinishChange(nRow);
            return;
        }
        // Cancel has two meanings here. If the fields still name an ISC device, the user gave up;
        // if they now name something else, the user picked another part, and the loop goes on with
        // that one.
        if (result != kEditorCancel || IsIsc(isc.name, isc.family))
            return;
        restart.Take(isc.name, isc.family, isc.package, isc.description);
    }

    for (;;) {
        // Looked up afresh in each round, because editors have run since the last one and the old
        // pointer need not still name this slot.
        device = m_pProject->GetChain(c) ? m_pProject->GetChain(c)->GetDevice(d) : nullptr;
        if (!device)
            return;
        DeviceInfoFields dialog;
        if (restart.set) {
            dialog.name = restart.name;
            dialog.family = restart.family;
            dialog.package = restart.package;
            // The reference text is the part description, as a normal fill
            // puts it.
            dialog.description = restart.ref;
        } else {
            // Only a fill from the chain device goes this way. The caches are dropped first, so
            // the dialog does not start from fuse data that an edit may make stale.
            dialog.operationOverride = Text(m_pProject->GetOptions()->GetOperationOverride());
            DropDeviceCaches(device);
            FillDeviceInfo(dialog, *device, *m_pProject->GetChain(c));
        }
        restart.set = false;
        const int result = m_editors->RunDeviceInformation(dialog);
        if (result == kEditorOk) {
            ConfirmDeviceInfo(c, d, dialog, nRow);
            return;
        }
        // From here the result is a cancel. As with the ISC dialog, the picked name decides: a
        // flash programmer or an ISC part opens its own editor, and any other name means that the
        // user really cancelled.
        if (result != kEditorCancel)
            return;
        if (IsFlashProgrammerName(dialog.name.c_str())) {
            // The dialog's working copy is preferred, as it may hold loader settings made in this
            // session; without one, the chain device is the source.
            const XcfChainDev* source = dialog.loaderWorkingDevice ? dialog.loaderWorkingDevice.get() : device;
            if (RunFlashEditor(c, d, dialog.name, dialog.accessMode, source, dialog.loaderWorkingDevice != nullptr,
                               nRow, restart) == EditorEnd::Done)
                return;
            // The flash editor has marked the restart record, so the next round shows the Device
            // Information dialog from it.
            continue;
        }
        if (!IsIsc(dialog.name, dialog.family))
            return;
        JtagIscFields isc;
        FillJtagIscForPicked(isc, dialog.family, dialog.name);
        const int iscResult = m_editors->RunJtagIscDeviceInformation(isc);
        if (iscResult == kEditorOk) {
            StoreJtagIscFields(*device, isc);
            FinishChange(nRow);
            return;
        }
        if (iscResult != kEditorCancel || IsIsc(isc.name, isc.family))
            return;
        // The user left the ISC dialog for an ordinary part; the next round opens with that part's
        // values, and the chain device is still untouched.
        restart.Take(isc.name, isc.family, isc.package, isc.description);
    }
}

void CMyListView::ConfirmDeviceInfo(int c, int d, DeviceInfoFields& dialog, int row)
{
    XcfChain* chain = m_pProject->GetChain(c);
    XcfChainDev* device = chain->GetDevice(d);
    // Every check comes before the first change.
    if (!dialog.accessMode.empty()) {
        // All chains are checked, not just this one, so one conflict anywhere in the project stops
        // the change.
        for (int k = 0; k < m_pProject->GetChainCount(); ++k)
            if (!CheckAccessModes(m_pProject->GetChain(k), dialog.accessMode, device))
                return;
    }
    const DeviceList* db = m_context.g_pDeviceList.get();
    const std::string comm = dialog.comm;
    std::string chainComm = Text(chain->GetComm());
    // A lone device decides the chain's type. "ZEV" makes a ZEV chain, "DUAL" leaves a ZEV chain
    // as it is, and every other case gives "JTAG", so "DUAL" in a chain without a type ends as
    // "JTAG".
    if (m_pProject->GetChainCount() == 1 && chain->GetDeviceCount() == 1) {
        if (comm == "ZEV")
            chainComm = "ZEV";
        else if (!(comm == "DUAL" && chainComm == "ZEV"))
            chainComm = "JTAG";
    } else {
        bool isp = false;
        bool jtag = false;
        for (int k = 0; k < chain->GetDeviceCount(); ++k) {
            // The slot being edited still holds its old part here, so that part is compared as
            // well. Parts the database does not know are passed over and do not affect the type.
            const DeviceInfo* info = db ? db->GetDeviceWithCodeName(chain->GetDevice(k)->GetName()) : nullptr;
            if (!info)
                continue;
            const std::string theirs = Text(info->GetComm());
            // A ZEV chain type in the dialog counts like a ZEV part. "DUAL" parts set neither
            // flag, as they may stand in either kind of chain.
            if (theirs == "ZEV" || dialog.chainComm == "ZEV")
                isp = true;
            else if (theirs == "JTAG")
                jtag = true;
            if (isp && jtag) {
                Refuse("Cannot mix ZEV devices and JTAG devices.\r\n");
                return;
            }
            // A chain of "JTAG" parts refuses a "ZEV" device and the reverse, while "DUAL" on
            // either side fits.
            if (comm != theirs && comm != "DUAL" && theirs != "DUAL") {
                Refuse(Format("Cannot mix %s devices into %s chain.\r\n", comm, theirs));
                return;
            }
        }
        // With two chains the type stays as recorded and the project-wide rule decides. Otherwise
        // it follows the parts found; a chain of only "DUAL" or unknown parts becomes "JTAG"
        // unless a flag was set above.
        if (m_pProject->GetChainCount() == 2) {
            if (!CheckMixedProject(chain, comm))
                return;
        } else {
            chainComm = isp ? "ZEV" : "JTAG";
        }
    }

    // All refusals lie above this line; from here on the project changes.
    chain->SetComm(chainComm.c_str());
    // A plain pointer to the copy the dialog owns, null when there is none; it must not be used
    // once the dialog is gone.
    dialog.loaderRecord = dialog.loaderWorkingDevice.get();
    // A loader working device takes the device's slot with its own options.
    if (FillNewDeviceRecord(*chain, *device, dialog) == device) {
        device->GetDeviceOption()->SetPreloadLength(dialog.preloadLength);
        device->SetFPGALoader(nullptr);
    }
    m_nQORENState = 8;
    FinishChange(row);
}

} // namespace chainview
