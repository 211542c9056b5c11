// JTAG-ISC device editing: the dialog filled from the chain device and
// stored back, with the bypass bits as the chain holds them.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chain/IscActionList.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "rules/CharFileUtil.h"

namespace chainview {
namespace {

void CopyActions(const IscActionList& from, IscActionList& to)
{
    to.DeleteActionList();
    for (int i = 0; i < from.GetActionCount(); ++i) {
        const XcfAction* source = from.GetAction(i);
        XcfAction* action = to.NewAction();
        action->SetActionName(source->GetActionName());
        if (source->IsActionProprietary())
            action->SetActionProprietary();
        if (source->GetNumberOfProcedure() > 0) {
            action->Initialize(source->GetNumberOfProcedure());
            for (int p = 0; p < source->GetNumberOfProcedure(); ++p) {
                if (!source->GetProcedureName(p))
                    continue;
                action->SetProcedureName(p, source->GetProcedureName(p));
                action->SetProcOption(p, source->GetProcOption(p));
                action->SetProcExecute(p, source->IsExecute(p));
            }
        }
    }
    to.SetSelectedAction(from.GetSelectedAction());
}

// "0x" and pairs of hex digits, high nibble first, into bytes; a last
// unpaired digit is dropped.
std::vector<std::uint8_t> PreloadBytes(const std::string& text, int length)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>((length + 7) / 8), 0);
    const auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
    };
    for (std::size_t i = 2, b = 0; i + 1 < text.size() && b < bytes.size(); i += 2, ++b)
        bytes[b] = static_cast<std::uint8_t>(digit(text[i]) << 4 | digit(text[i + 1]));
    return bytes;
}

JtagIscFields FillIsc(const XcfChainDev& d)
{
    JtagIscFields f;
    f.family = Text(d.GetFamily());
    f.reference = Text(d.GetRef());
    f.name = Text(d.GetName());
    f.vendor = Text(d.GetVendor());
    f.bsdlFile = Text(d.GetBSDLFile());
    if (!f.bsdlFile.empty())
        f.bsdlFileTime = f.family == "IEEE 1532" ? "" : Text(d.GetFileTime());
    f.iscDataFile = Text(d.GetISCDataFile());
    f.iscDataFileCrc = d.GetISCDataFileCRC();
    f.iscOutputDataFile = Text(d.GetISCOutputDataFile());
    f.package = Text(d.GetPackage());
    f.idCode = d.GetDeviceID();
    if (d.GetDeviceIDInst() != 0) {
        f.idCodeInstruction = static_cast<std::uint16_t>(d.GetDeviceIDInst());
        f.idCodeMask = d.GetDeviceIDMask();
    }
    if (d.GetDeviceUsercodeInst() != 0) {
        f.usercodeInstruction = static_cast<std::uint16_t>(d.GetDeviceUsercodeInst());
        f.usercodeMask = d.GetDeviceUsercodeMask();
    }
    const XcfDevOption* o = d.GetDeviceOption();
    f.ioVectorFile = Text(o->GetIOVectorFile(0));
    f.ioState = Text(o->GetIOState(0));
    if (o->GetPreloadLength() > 0) {
        f.preloadLength = o->GetPreloadLength();
        f.preload = PreloadBytes(Text(o->GetIOVector()), f.preloadLength);
    }
    unsigned long usercode = 0;
    if (o->GetUSERCODE() && std::sscanf(o->GetUSERCODE(), "%lX", &usercode) == 1)
        f.usercode = static_cast<std::uint32_t>(usercode);
    const XcfDevBypass* bypass = d.GetByPass();
    // A device the chain file gives no bypass record keeps the dialog's own
    // values, not -1.
    if (bypass->GetInstrLen() >= 0)
        f.irLength = bypass->GetInstrLen();
    if (bypass->GetBypassLen() >= 0)
        f.bypassLength = bypass->GetBypassLen();
    f.bypassInstruction = Text(bypass->GetInstr());
    f.bypassValue = Text(bypass->GetBypassVal());
    const IscActionList* actions = d.GetActionList();
    const char* selected = actions ? actions->GetSelectedActionName() : nullptr;
    if (selected && d.GetOperation() && Text(selected) == Text(d.GetOperation())) {
        CopyActions(*actions, *f.actions);
        f.operation = selected;
    } else {
        // No list, or an operation that is not its selected action.
        f.actions->DeleteActionList();
        f.actions->NewAction()->SetActionName("Bypass");
        f.actions->SetSelectedAction(0);
        f.operation = "Bypass";
    }
    return f;
}

// A bit text of exactly length characters: the dialog's text, cut or
// padded with 0 in front.
std::string BitsOfLength(const std::string& bits, int length)
{
    const auto n = static_cast<std::size_t>(length);
    return bits.size() >= n ? bits.substr(bits.size() - n) : std::string(n - bits.size(), '0') + bits;
}

} // namespace

void StoreJtagIscFields(const JtagIscFields& f, XcfChainDev& d)
{
    if (!f.name.empty()) {
        d.SetName(f.name.c_str());
        d.SetNameList(nullptr);
    }
    d.SetRef(f.reference.c_str());
    d.SetVendor(f.vendor.c_str());
    d.SetFamily(f.family.c_str());
    d.SetPackage(f.package.c_str());
    d.SetBSDLFilename(f.bsdlFile.c_str());
    d.SetFileTime(f.bsdlFileTime.c_str());
    d.SetISCDataFilename(f.iscDataFile.c_str());
    if (f.iscDataFile.empty())
        d.SetISCDataFileCRC(0);
    else if (f.iscDataFileCrc != 0)
        d.SetISCDataFileCRC(f.iscDataFileCrc);
    d.SetISCOutputDataFilename(f.iscOutputDataFile.c_str());
    d.SetDeviceID(f.idCode);
    d.SetDeviceIDInst(f.idCodeInstruction);
    if (f.idCodeInstruction == 0 || f.idCodeMask != 0)
        d.SetDeviceIDMask(f.idCodeInstruction == 0 ? 0 : f.idCodeMask);
    d.SetDeviceUsercodeInst(f.usercodeInstruction);
    if (f.usercodeInstruction == 0 || f.usercodeMask != 0)
        d.SetDeviceUsercodeMask(f.usercodeInstruction == 0 ? 0 : f.usercodeMask);
    XcfDevOption* o = d.GetDeviceOption();
    o->SetIOState(0, f.ioState.empty() ? "HIGHZ" : f.ioState.c_str());
    o->SetIOVectorFile(0, f.ioVectorFile.c_str());
    o->SetBSDLFile(f.bsdlFile.c_str());
    o->SetAutoIncrement(0);
    o->SetTCKFrequency(1.0f);
    o->SetSVFProcessor("");
    o->SetSVFVendor("");
    o->SetReinitialize(0);
    o->SetOverrideUES(0);
    char usercode[16] = "";
    if (f.usercode != 0)
        std::snprintf(usercode, sizeof usercode, "%.8X", static_cast<unsigned>(f.usercode));
    o->SetUSERCODE(usercode);
    if (f.preloadLength < 1) {
        o->SetPreloadLength(0);
        o->SetIOVector("");
    } else {
        o->SetPreloadLength(f.preloadLength);
        std::string vector = "0x";
        char hex[3];
        for (std::size_t b = 0; b < static_cast<std::size_t>((f.preloadLength + 7) / 8); ++b) {
            std::snprintf(hex, sizeof hex, "%02X", b < f.preload.size() ? f.preload[b] : 0);
            vector += hex;
        }
        o->SetIOVector(vector.c_str());
    }
    XcfDevBypass* bypass = d.GetByPass();
    if (f.irLength < 1) {
        bypass->SetInstrLen(0);
    } else {
        bypass->SetInstrLen(f.irLength);
        std::string bits = BitsOfLength(f.bypassInstruction, f.irLength);
        bypass->SetInstr(bits.data());
    }
    if (f.bypassLength < 1) {
        bypass->SetBypassLen(0);
    } else {
        bypass->SetBypassLen(f.bypassLength);
        std::string bits = BitsOfLength(f.bypassValue, f.bypassLength);
        bypass->SetBypassVal(bits.data());
    }
    IscActionList* actions = d.GetActionList() ? d.GetActionList() : d.NewActionList();
    CopyActions(*f.actions, *actions);
    d.SetOperation(f.actions->GetSelectedActionName() ? f.actions->GetSelectedActionName() : "");
}

// A device picked in the Device Information dialog: only an IEEE 1532
// device of the database brings its family, name and readable BSDL file;
// anything else opens the dialog as it starts, on the generic device.
JtagIscFields CMyListView::PickedJtagIscFields(const std::string& family, const std::string& name) const
{
    JtagIscFields f;
    const DeviceList* db = m_context.g_pDeviceList.get();
    const FamilyList* list = family == "IEEE 1532" && db ? db->GetFamily("IEEE 1532") : nullptr;
    if (!list)
        return f;
    f.family = family;
    const DeviceInfo* info = list->GetDeviceWithCodeName(name.c_str());
    if (!info)
        return f;
    f.name = name;
    const std::string bsdl = Text(info->GetBSDLFile());
    if (!bsdl.empty())
        f.bsdlFile = IsFileReadable(bsdl.c_str()) ? bsdl : "";
    return f;
}

bool CMyListView::EditJtagIscDevice(int row, XcfChainDev* device, DeviceEditors& editors)
{
    JtagIscFields fields = FillIsc(*device);
    DropDeviceCaches(device);
    // The files the dialog parses, where the chain file's folder holds them.
    std::vector<NamedFile> files;
    ResolveNamedFile(
        fields.bsdlFile, m_strXcfFile, files, [](const XcfChainDev& d) { return d.GetBSDLFile(); },
        [](XcfChainDev& d, const char* p) {
            d.SetBSDLFilename(p);
            d.GetDeviceOption()->SetBSDLFile(p);
        });
    ResolveNamedFile(
        fields.iscDataFile, m_strXcfFile, files, [](const XcfChainDev& d) { return d.GetISCDataFile(); },
        [](XcfChainDev& d, const char* p) { d.SetISCDataFilename(p); });
    ResolveNamedFile(
        fields.ioVectorFile, m_strXcfFile, files,
        [](const XcfChainDev& d) { return d.GetDeviceOption()->GetIOVectorFile(0); },
        [](XcfChainDev& d, const char* p) { d.GetDeviceOption()->SetIOVectorFile(0, p); });
    const int result = editors.JtagIscDialog(fields);
    if (result == kEditorOk) {
        StoreJtagIscFields(fields, *device);
        KeepNamedFiles(*device, files);
        FinishChange(row);
        return true;
    }
    if (result != kEditorCancel || fields.name == "JTAG-ISC" || fields.family == "IEEE 1532")
        return true;
    // Another device was picked: the Device Information dialog takes it,
    // its reference text as the part description.
    return EditInDeviceInformation(row, editors, RestartFields(fields.name, fields.family, fields.package,
                                                              fields.reference, row));
}

} // namespace chainview
