/*
 * Holds the state and behaviour of a dialog that describes a generic JTAG device, without drawing
 * it. Box texts and enabled states live in m_controls by id, while m_fields holds the device
 * record. Choosing a BSDL or ISC file runs a change handler that parses it into m_model and copies
 * the findings into both the record and the boxes. Handlers write to m_fields while the dialog is
 * open, and OnOK then reads the boxes back, checks them and works out the I/O state data.
 * OnInitDialog has to run first, as it makes sure an action list exists. endResult is 0 while the
 * dialog is open, 1 after a successful OK and 2 on leaving otherwise.
 */
#include "programs/tarkon/dialogs/deviceinfo/JtagIscModel.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "bsdl/BScanParser.h"
#include "bsdl/BScanPinMap.h"
#include "cable/BitStream.h"
#include "chain/IscActionList.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "ieee1532/ScanUnit.h"
#include "iscmodel/IscModel.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoSupport.h"
#include "programs/tarkon/dialogs/diagnostics/IovCodec.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace dialogs {

using deviceinfo::Str;

namespace {

// The precision in the format pads with zeros: "0x%.8lX" shows 0x1F as "0x0000001F", while "0x%lX"
// shows "0x1F".
std::string Hex(const char* format, unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Lower(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, hence the step through
    // unsigned char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A box's hexadecimal text as bits: "0x" is dropped; empty stays empty.
std::string BitsOfHex(const std::string& text)
{
    std::string t = Trimmed(text);
    if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        t = t.substr(2);
    // Digits are taken up to the first character that is not hexadecimal, so "0x3Fz1" counts as
    // "3F". Text without a leading digit gives an empty string.
    std::string digits;
    for (char c : t)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
        else
            break;
    return HexToBin(digits);
}

bool HasOne(const std::string& bits) { return bits.find('1') != std::string::npos; }

// Text that does not start with a number gives 0, which OnOK treats as a missing length. Trailing
// text is ignored, so "8 bits" gives 8.
unsigned long Unsigned(const std::string& text) { return std::strtoul(Trimmed(text).c_str(), nullptr, 10); }

// Base 16 accepts the text with or without "0x". An empty box gives 0, and the result is cut to 32
// bits.
std::uint32_t HexValue(const std::string& text)
{
    return static_cast<std::uint32_t>(std::strtoul(Trimmed(text).c_str(), nullptr, 16));
}

} // namespace

JtagIscModel::JtagIscModel(tarkon::ShellContext& context, DeviceInfoRequests& requests,
                           chainview::JtagIscFields& fields)
    : m_context(context), m_requests(requests), m_fields(fields)
{
    // Indexing alone creates an entry in its default state, so each box exists before anything
    // reads it.
    for (int id : {kJiBsdlFile, kJiOutputIsc, kJiBypassValue, kJiBypassLength, kJiIscCrc, kJiIdLength, kJiIdCode,
                   kJiIdMask, kJiIdInstruction, kJiUsercodeInstruction, kJiUsercodeMask, kJiInputIsc,
                   kJiPartDescription, kJiDeviceName, kJiActions, kJiIRLength, kJiIRSpin, kJiBypassInstruction,
                   kJiPackage, kJiUsercode, kJiIOState, kJiIOVectorFile, kJiFrame})
        m_controls[id];
    struct Caption {
        int id;
        const char* text;
    };
    for (const Caption& c : {Caption{kJiSelect, "&Select"},
                             // One letter each, so that each Alt key presses one.
                             {kJiBrowseBsdl, "&Browse"},
                             {kJiBrowseInputIsc, "B&rowse"},
                             {kJiBrowseOutputIsc, "Br&owse"},
                             {kJiExpand, "&Expand"},
                             {kJiBrowseIOVector, "Bro&wse"},
                             {kJiEditIOVector, "E&dit"},
                             {kJiViewLog, "&View Log File"},
                             {kJiOk, "OK"},
                             {kJiCancel, "Cancel"}})
        m_controls[c.id].text = c.text;
}

// Defined here because a unique_ptr needs the complete type of m_model when it deletes it.
JtagIscModel::~JtagIscModel() = default;

void JtagIscModel::Enable(std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        m_controls[id].enabled = on;
}

void JtagIscModel::Report(const std::string& text)
{
    DisplayMessageBox(m_context, text + "\r\n");
    DisplayMessage(m_context, text + "\r\n");
}

// Used by OnOK for a failed check. It lowers the wait cursor that OnOK raised and leaves endResult
// alone, so the dialog stays open.
bool JtagIscModel::Refuse(const std::string& text)
{
    Report(text);
    m_requests.WaitCursor(false);
    return false;
}

// Sets a box as if the user had typed in it, which runs the change handler of the three boxes that
// have one. Code that must not trigger a handler writes to m_controls directly: ParseBsdlFile does
// so for the register length, because OnIRLengthChanged would replace the bypass instruction with
// all ones.
void JtagIscModel::PutText(int id, const std::string& text)
{
    if (IsList(id))
        m_controls[id].box.text = text;
    else
        m_controls[id].text = text;
    if (id == kJiBsdlFile)
        OnBsdlFileChanged();
    else if (id == kJiInputIsc)
        OnInputIscChanged();
    else if (id == kJiIRLength)
        OnIRLengthChanged();
}

void JtagIscModel::ShowBypassInstruction()
{
    const std::string hex = BinToHex(m_fields.bypassInstruction);
    // Leading zeros are dropped for display, so "003F" shows as "0x3F". An empty or all-zero
    // instruction shows as "0x0".
    const std::size_t lead = hex.find_first_not_of('0');
    m_controls[kJiBypassInstruction].text = "0x" + (lead == std::string::npos ? "0" : hex.substr(lead));
}

void JtagIscModel::ShowBypassValue()
{
    std::string hex = BinToHex(m_fields.bypassValue);
    // Padded to at least eight digits, so "1" shows as "0x00000001". Longer values are shown in
    // full.
    if (hex.size() < 8)
        hex.insert(0, 8 - hex.size(), '0');
    m_controls[kJiBypassValue].text = "0x" + hex;
}

// --- The action tree --------------------------------------------------------

void JtagIscModel::SelectTree(const std::string& path)
{
    // A path that is not in the tree changes nothing. Right after FillTree has cleared the
    // selection, that means no selection at all.
    for (const ActionTreeItem& item : m_tree)
        if (item.path == path) {
            m_treeSelection = path;
            m_controls[kJiActions].text = path;
            return;
        }
}

void JtagIscModel::FillTree()
{
    // The tree is rebuilt from m_fields.actions. States set through OnSetProcedureState live in
    // m_tree alone until OnOK, so a rebuild drops them.
    m_tree.clear();
    m_treeSelection.clear();
    const IscActionList* list = m_fields.actions.get();
    // The tree is never left empty: without actions it offers Bypass alone.
    if (!list || list->GetActionCount() == 0) {
        m_tree.push_back({"Bypass", 0});
        SelectTree("Bypass");
        return;
    }
    for (int a = 0; a < list->GetActionCount(); ++a) {
        const XcfAction* action = list->GetAction(a);
        const std::string name = Str(action->GetActionName());
        m_tree.push_back({name, 0});
        for (int p = 0; p < action->GetNumberOfProcedure(); ++p) {
            // State 1 is a procedure that will run and 2 one that will not. State 3 marks a
            // procedure that is neither optional nor recommended, whatever its execute flag says.
            // Action rows carry 0.
            int state = 0;
            if (action->IsOptional(p))
                state = action->IsExecute(p) ? 1 : 2;
            else if (!action->IsRecommended(p))
                state = 3;
            else
                state = action->IsExecute(p) ? 1 : 2;
            // A procedure's path is its action's name, a slash and its own name. OnOK builds the
            // same path to find the row again, so both places must keep this form.
            m_tree.push_back({name + "/" + Str(action->GetProcedureName(p)), state});
        }
    }
    SelectTree(Str(list->GetSelectedActionName()));
}

void JtagIscModel::OnSelectAction(const std::string& path)
{
    SelectTree(path);
    OnActionChanged();
}

void JtagIscModel::OnSetProcedureState(const std::string& path, int state)
{
    // The slash test limits the change to procedure rows, and action rows keep their 0.
    for (ActionTreeItem& item : m_tree)
        if (item.path == path && item.path.find('/') != std::string::npos)
            item.state = state;
}

void JtagIscModel::OnActionChanged()
{
    const std::string text = m_controls[kJiActions].text;
    // Other actions need no unlocking here. Bypass can run without a BSDL file, so the user must
    // be able to type in what is still unknown.
    if (text.empty() || !IsBypassInst(text.c_str()))
        return;
    // A box is unlocked when its value is still missing: an instruction without a single 1 bit, or
    // a register length of 0. Known values keep their current lock.
    if (!HasOne(m_fields.bypassInstruction))
        Enable({kJiBypassInstruction}, true);
    if (m_fields.irLength == 0)
        Enable({kJiIRLength, kJiIRSpin}, true);
}

// --- Opening ----------------------------------------------------------------

void JtagIscModel::OnInitDialog()
{
    endResult = 0;
    m_tree = {{"Bypass", 0}};
    SelectTree("Bypass");
    // Setting the BSDL file further down can parse it again and replace the action list. This copy
    // keeps the stored choice of action and procedures so that it can be put back at the end.
    std::unique_ptr<IscActionList> kept;
    if (m_fields.actions && m_fields.actions->GetActionCount() > 0) {
        FillTree();
        kept = std::make_unique<IscActionList>(m_fields.actions.get());
    } else if (!m_fields.actions) {
        // ParseBsdlFile and OnOK dereference the list without a test, so an empty one must exist
        // from here on.
        m_fields.actions = std::make_unique<IscActionList>();
    }
    m_bCollapsed = true;

    ChoiceBox& states = m_controls[kJiIOState].box;
    states.Reset();
    for (const char* s : {"Default", "HighZ", "All 1's", "All 0's", "Custom"})
        states.Add(s);
    if (m_fields.ioState.empty())
        states.Select(0);
    else
        states.text = m_fields.ioState;

    if (!m_fields.name.empty()) {
        m_controls[kJiDeviceName].text = m_fields.name;
        Enable({kJiDeviceName}, false);
    }
    if (!m_fields.reference.empty())
        m_controls[kJiPartDescription].text = m_fields.reference;
    m_idLength = 32;
    m_controls[kJiIdLength].text = "32";
    // A value already known is shown and locked. A zero counts as unknown and leaves the box open
    // for typing.
    const auto show = [this](int id, bool nonZero, const std::string& text) {
        if (!nonZero)
            return;
        m_controls[id].text = text;
        Enable({id}, false);
    };
    show(kJiIdCode, m_fields.idCode != 0, Hex("0x%.8lX", m_fields.idCode));
    show(kJiIdMask, m_fields.idCodeMask != 0, Hex("0x%.8lX", m_fields.idCodeMask));
    show(kJiIdInstruction, m_fields.idCodeInstruction != 0, Hex("0x%lX", m_fields.idCodeInstruction));
    show(kJiUsercodeInstruction, m_fields.usercodeInstruction != 0, Hex("0x%lX", m_fields.usercodeInstruction));
    show(kJiUsercodeMask, m_fields.usercodeMask != 0, Hex("0x%.8lX", m_fields.usercodeMask));
    show(kJiIRLength, m_fields.irLength != 0, std::to_string(m_fields.irLength));
    if (HasOne(m_fields.bypassInstruction)) {
        ShowBypassInstruction();
        Enable({kJiBypassInstruction}, false);
    }
    if (m_fields.bypassLength != 0) {
        m_controls[kJiBypassLength].text = std::to_string(m_fields.bypassLength);
        Enable({kJiBypassLength, kJiBypassValue}, false);
    }
    // Shown even when no bypass length is stored, since OnOK refuses an empty value box.
    ShowBypassValue();
    if (!m_fields.package.empty()) {
        m_controls[kJiPackage].text = m_fields.package;
        Enable({kJiPackage}, false);
    }
    if (m_fields.usercode != 0)
        m_controls[kJiUsercode].text = Hex("%.8lX", m_fields.usercode);
    if (!m_fields.ioVectorFile.empty())
        m_controls[kJiIOVectorFile].text = m_fields.ioVectorFile;

    if (!m_fields.bsdlFile.empty()) {
        // The stored name and time: the file is parsed again only when it changed.
        PutText(kJiBsdlFile, m_fields.bsdlFile);
        // Tested after the BSDL step on purpose: a failed parse there runs ResetDefaults, which
        // clears this path too.
        if (!m_fields.iscDataFile.empty()) {
            Enable({kJiInputIsc, kJiBrowseInputIsc}, true);
            // This runs OnInputIscChanged, which parses the file whenever it is present. The
            // checksum and usercode shown afterwards can therefore come from the file instead of
            // the stored record.
            PutText(kJiInputIsc, m_fields.iscDataFile);
            if (m_fields.iscDataFileCrc != 0)
                m_controls[kJiIscCrc].text = Hex("0x%.8lX", m_fields.iscDataFileCrc);
        }
        if (!m_fields.iscOutputDataFile.empty())
            m_controls[kJiOutputIsc].text = m_fields.iscOutputDataFile;
    } else {
        Enable({kJiInputIsc, kJiBrowseInputIsc}, false);
    }
    m_fields.operation = Trimmed(m_fields.operation);
    // A stored Bypass operation wins over any action list, and its boxes are unlocked although
    // their values may be known.
    if (IsBypassInst(m_fields.operation.c_str())) {
        SelectTree("Bypass");
        Enable({kJiBypassInstruction, kJiIRLength, kJiIRSpin}, true);
    } else if (kept && kept->GetActionCount() > 0) {
        // Replaces the list a new parse may have built, so the procedures the user had chosen
        // survive reopening.
        m_fields.actions = std::move(kept);
        FillTree();
    }
}

// --- Files ------------------------------------------------------------------

void JtagIscModel::ShowInstructions(const IscUserInterface& model, bool disable)
{
    for (int i = 0; i < model.GetInstructionCount(); ++i) {
        const char* name = model.GetInstructionName(i);
        if (!name)
            continue;
        std::uint32_t opcode = 0;
        // Takes the first usable opcode of the instruction. 0xFFFFFFFF counts as none, so the
        // opcodes 0xFFFFFFFF and 0x16 give 0x16. If no opcode remains, the instruction is skipped
        // below.
        for (int v = 0; v < model.GetOpcodeCount(i) && opcode == 0; ++v) {
            const std::uint32_t o = model.GetInstructionOpcode(name, v);
            opcode = o == 0xFFFFFFFF ? 0 : o;
        }
        if (opcode == 0)
            continue;
        // Names are compared in lower case, so the spelling used in the file does not matter.
        const std::string lower = Lower(name);
        if (lower == "idcode") {
            m_fields.idCodeInstruction = static_cast<std::uint16_t>(opcode);
            m_controls[kJiIdInstruction].text = Hex("0x%lX", m_fields.idCodeInstruction);
            if (disable)
                Enable({kJiIdInstruction}, false);
        } else if (lower == "usercode") {
            m_fields.usercodeInstruction = static_cast<std::uint16_t>(opcode);
            m_controls[kJiUsercodeInstruction].text = Hex("0x%lX", m_fields.usercodeInstruction);
            if (disable)
                Enable({kJiUsercodeInstruction}, false);
        } else if (IsBypassInst(lower.c_str())) {
            // The opcode as the register's bits, as long as the register.
            std::string bits;
            // The highest bit comes first: opcode 0x16 in an 8-bit register gives "00010110".
            // Callers must store irLength beforehand, as it sets the number of bits. Positions
            // from 32 up are filled with '0', because shifting a 32-bit value that far is
            // undefined.
            for (int b = std::max(m_fields.irLength, 1) - 1; b >= 0; --b)
                bits += b < 32 && (opcode >> b & 1u) ? '1' : '0';
            m_fields.bypassInstruction = bits;
            ShowBypassInstruction();
            if (disable)
                Enable({kJiBypassInstruction, kJiIRSpin}, false);
        }
    }
}

int JtagIscModel::ParseBsdlFile(const std::string& path)
{
    // A new model for each file keeps values of an earlier one from showing through where this
    // file sets none.
    m_model = std::make_unique<IscUserInterface>();
    m_requests.WaitCursor(true);
    const int rc = ParseBsdl(path.c_str(), m_model.get(), m_context.g_strLogFileName.c_str());
    m_requests.WaitCursor(false);
    IscUserInterface& m = *m_model;
    // On failure the record goes back to defaults first, and then whatever length and instructions
    // the parser did find are put in. The reverse order would wipe them. The boxes stay editable
    // so that the user can complete them.
    if (rc < 0) {
        ResetDefaults();
        Report("File: " + path + " \r\nError parsing BSDL file. Defaulting to Bypass\r\n(see log file for more details)");
        // The cast turns a value such as 0xFFFFFFFF negative, which stands for no length found.
        if (static_cast<int>(m.instructionLength) >= 0) {
            m_fields.irLength = static_cast<int>(m.instructionLength);
            m_controls[kJiIRLength].text = std::to_string(m_fields.irLength);
        }
        ShowInstructions(m, false);
        return rc;
    }
    if (const char* entity = m.GetEntityName(); entity && *entity) {
        m_fields.reference = Trimmed(entity);
        m_controls[kJiPartDescription].text = m_fields.reference;
    }
    if (const char* package = m.GetPackageName(); package && *package) {
        m_fields.package = Trimmed(package);
        m_controls[kJiPackage].text = m_fields.package;
        Enable({kJiPackage}, false);
    }
    // Must come before ShowInstructions, which builds the bypass bits from irLength.
    if (static_cast<int>(m.instructionLength) >= 0) {
        m_fields.irLength = static_cast<int>(m.instructionLength);
        m_controls[kJiIRLength].text = std::to_string(m_fields.irLength);
        Enable({kJiIRLength}, false);
    }
    ShowInstructions(m, true);
    m_idLength = 32;
    m_controls[kJiIdLength].text = "32";
    Enable({kJiIdLength}, false);
    // Identity values are taken over and locked when they are not zero. A zero leaves the previous
    // value and an open box.
    if (m.idcodeValue != 0) {
        m_fields.idCode = m.idcodeValue;
        m_controls[kJiIdCode].text = Hex("0x%.8lX", m.idcodeValue);
        Enable({kJiIdCode}, false);
    }
    if (m.idcodeMask != 0) {
        m_fields.idCodeMask = m.idcodeMask;
        m_controls[kJiIdMask].text = Hex("0x%.8lX", m.idcodeMask);
        Enable({kJiIdMask}, false);
    }
    if (m.usercodeMask != 0) {
        m_fields.usercodeMask = m.usercodeMask;
        m_controls[kJiUsercodeMask].text = Hex("0x%.8lX", m.usercodeMask);
        Enable({kJiUsercodeMask}, false);
    }
    if (m.usercodeValue != 0)
        m_controls[kJiUsercode].text = Hex("%.8lX", m.usercodeValue);
    // The bits are stored in whole bytes, rounded up: 12 cells need (12 + 7) / 8 = 2 bytes.
    if (const int length = m.GetDefaultPreloadLength(); length > 0) {
        m_fields.preloadLength = length;
        m_fields.preload.assign(static_cast<std::size_t>((length + 7) / 8), 0);
        for (std::size_t i = 0; i < m_fields.preload.size(); ++i)
            m_fields.preload[i] = m.GetDefaultPreloadData()->ReadByte(static_cast<int>(i));
    }
    // A file without actions leaves the present list as it is.
    if (m.GetActionCount() > 0) {
        IscActionList& list = *m_fields.actions;
        list.DeleteActionList();
        list.SetSelectedAction(0);
        for (int a = 0; a < m.GetActionCount(); ++a) {
            const IscAction* source = m.GetAction(a);
            XcfAction* action = list.NewAction();
            const std::string name = Str(source->GetActionName());
            // The rest of the dialog looks for the path "Bypass" with exact case, so the file's
            // spelling in capitals is changed here.
            action->SetActionName(name == "BYPASS" ? "Bypass" : name.c_str());
            if (source->IsActionProprietary())
                action->SetActionProprietary();
            const int n = source->GetNumberOfProcedure();
            // The procedure slots have to be set up by Initialize before they can be filled, so a
            // failure leaves the action without procedures.
            if (n > 0 && action->Initialize(n))
                for (int p = 0; p < n; ++p) {
                    action->SetProcedureName(p, source->GetProcedureName(p));
                    action->SetProcOption(p, source->GetProcOption(p));
                    // Recommended procedures start switched on, whatever the file's execute flag
                    // says.
                    action->SetProcExecute(p, source->IsRecommended(p) || source->IsExecute(p));
                }
        }
    }
    return rc;
}

// Puts the record and most boxes back to an unknown device. Callers must set the name, family,
// package and reference afterwards, because this overwrites them. The stored BSDL name is cleared,
// but the text of its box is left to the caller.
void JtagIscModel::ResetDefaults()
{
    chainview::JtagIscFields& f = m_fields;
    f.name = "JTAG-ISC";
    f.idCode = 0;
    f.idCodeMask = 0xFFFFFFFF;
    f.idCodeInstruction = f.usercodeInstruction = 0;
    f.usercodeMask = 0xFFFFFFFF;
    m_idLength = 32;
    f.bsdlFile.clear();
    f.iscDataFile.clear();
    f.irLength = 0;
    f.bypassInstruction.clear();
    f.preloadLength = 0;
    f.preload.clear();
    f.bypassLength = 1;
    f.bypassValue = "0";
    f.family = "Generic JTAG Device";
    f.package.clear();
    f.reference.clear();
    f.vendor.clear();
    f.ioState = "HIGHZ";
    f.usercode = 0;
    f.iscDataFileCrc = 0;
    m_controls[kJiDeviceName].text = f.name;
    Enable({kJiDeviceName}, false);
    m_controls[kJiPackage].text.clear();
    Enable({kJiPackage, kJiIdCode, kJiIdInstruction, kJiUsercodeInstruction, kJiIdMask, kJiUsercodeMask,
            kJiBypassInstruction, kJiPartDescription, kJiIRLength},
           true);
    for (int id : {kJiIdCode, kJiIdInstruction, kJiUsercodeInstruction, kJiBypassInstruction, kJiPartDescription,
                   kJiUsercode, kJiInputIsc, kJiIscCrc})
        m_controls[id].text.clear();
    m_controls[kJiIdMask].text = "0xFFFFFFFF";
    m_controls[kJiUsercodeMask].text = "0xFFFFFFFF";
    m_controls[kJiIRLength].text = "0";
    // The old list is destroyed here, so no pointer or reference to it may be held across this
    // call. FillTree follows last because it reads the new list.
    f.actions = std::make_unique<IscActionList>();
    f.actions->NewAction()->SetActionName("Bypass");
    f.actions->SetSelectedAction(0);
    FillTree();
}

void JtagIscModel::OnBsdlFileChanged()
{
    const std::string name = Trimmed(m_controls[kJiBsdlFile].text);
    const std::string stamp = tarkon::DataFileTimeText(name);
    const std::string ext = chainview::LowerExtension(name);
    // Any other extension locks the ISC boxes and leaves the stored record as it was, so half a
    // typed path does not discard a parsed file.
    if (ext != ".bsm" && ext != ".bsd") {
        Enable({kJiInputIsc, kJiOutputIsc, kJiBrowseInputIsc, kJiBrowseOutputIsc}, false);
        return;
    }
    // An unchanged name with an unchanged file time needs no new parse. Callers that want one in
    // any case clear the stored name and time first.
    if (name == m_fields.bsdlFile && stamp == m_fields.bsdlFileTime)
        return;
    if (chainview::StateOf(name) != chainview::FileState::Present)
        return;
    // By now ParseBsdlFile has reset the record, so the file name is dropped from the box as well
    // and the ISC boxes are locked.
    if (ParseBsdlFile(name) < 0) {
        m_fields.bsdlFile.clear();
        m_fields.bsdlFileTime.clear();
        m_controls[kJiBsdlFile].text.clear();
        Enable({kJiInputIsc, kJiBrowseInputIsc, kJiOutputIsc, kJiBrowseOutputIsc}, false);
        return;
    }
    // Stored only after a successful parse, so a failed file is tried again the next time it is
    // entered.
    m_fields.bsdlFile = name;
    m_fields.bsdlFileTime = stamp;
    Enable({kJiInputIsc, kJiBrowseInputIsc}, true);
    // The parse may have replaced the actions, and the tree does not follow the list by itself.
    FillTree();
}

void JtagIscModel::OnInputIscChanged()
{
    // The path as typed: another case would name another file.
    const std::string name = Trimmed(m_controls[kJiInputIsc].text);
    m_fields.iscDataFile = name;
    // Without the .isc extension the path counts as no data file, and the values taken from an
    // earlier one go with it.
    if (chainview::LowerExtension(name) != ".isc") {
        m_fields.usercode = 0;
        m_controls[kJiUsercode].text.clear();
        m_fields.iscDataFileCrc = 0;
        m_controls[kJiIscCrc].text.clear();
        m_fields.iscDataFile.clear();
        return;
    }
    // A path to a missing file stays in the record, but nothing is read from it.
    if (chainview::StateOf(name) != chainview::FileState::Present)
        return;
    // No model exists yet when the BSDL file was unchanged on opening and its parse was skipped.
    if (!m_model)
        m_model = std::make_unique<IscUserInterface>();
    m_requests.WaitCursor(true);
    const int rc = ParseData(name.c_str(), m_model.get(), m_context.g_strLogFileName.c_str());
    m_requests.WaitCursor(false);
    if (rc < 0) {
        Report("File: " + name + " \r\nError parsing ISC data file.\r\n(see log file for more details)");
        m_fields.iscDataFile.clear();
        m_controls[kJiInputIsc].text.clear();
    } else {
        // A zero means the file gives no such value, so the earlier usercode or checksum stays.
        if (m_model->usercodeValue != 0) {
            m_fields.usercode = m_model->usercodeValue;
            m_controls[kJiUsercode].text = Hex("%.8lX", m_fields.usercode);
        }
        if (m_model->dataCrc != 0) {
            m_fields.iscDataFileCrc = m_model->dataCrc;
            m_controls[kJiIscCrc].text = Hex("0x%.8lX", m_fields.iscDataFileCrc);
        }
    }
    Enable({kJiInputIsc, kJiBrowseInputIsc}, true);
}

void JtagIscModel::OnIRLengthChanged()
{
    // A new length resets the bypass instruction to all ones, the BYPASS code of the JTAG
    // standard, so a length of 8 gives "11111111". The cap of 4096 bounds the string for very
    // large numbers. The length itself is stored by OnOK.
    const unsigned long n = Unsigned(m_controls[kJiIRLength].text);
    // Any register length: the bits themselves, not a 32-bit number.
    m_fields.bypassInstruction.assign(std::min<unsigned long>(n, 4096), '1');
    ShowBypassInstruction();
}

void JtagIscModel::OnIOStateTyped()
{
    ChoiceBox& box = m_controls[kJiIOState].box;
    const std::string typed = Trimmed(box.text);
    // The match is exact, letter case included. Text that is not in the list stays as typed, and
    // OnOK refuses it.
    for (std::size_t i = 0; i < box.items.size(); ++i)
        if (box.items[i] == typed) {
            box.Select(static_cast<int>(i));
            return;
        }
}

void JtagIscModel::OnEditText(int id, const std::string& text)
{
    // List boxes keep their text in the choice box and need the matching entry selected, so they
    // do not go through PutText.
    if (IsList(id)) {
        m_controls[id].box.text = text;
        OnIOStateTyped();
        return;
    }
    PutText(id, text);
}

void JtagIscModel::OnBrowseBsdl()
{
    const std::optional<std::string> chosen = m_requests.ChooseFile(
        {"Open  BSDL  File", "BSDL (*.bsm;*bsd)|*.bsm;*.bsd|ALL (*.*)|*.*||", "BSDL", false, true, false});
    if (!chosen)
        return;
    // Clearing the stored name and time makes OnBsdlFileChanged parse the file even if the same
    // one is chosen again.
    m_fields.bsdlFile.clear();
    m_fields.bsdlFileTime.clear();
    PutText(kJiBsdlFile, *chosen);
}

void JtagIscModel::OnBrowseInputIsc()
{
    const std::optional<std::string> chosen =
        m_requests.ChooseFile({"Open  ISC  File", "ISC (*.isc)|*.isc|ALL (*.*)|*.*||", "ISC", false, true, false});
    if (!chosen)
        return;
    m_fields.iscDataFile = *chosen;
    PutText(kJiInputIsc, *chosen);
}

void JtagIscModel::OnBrowseOutputIsc()
{
    const std::optional<std::string> chosen =
        m_requests.ChooseFile({"Save to  ISC  File", "ISC (*.isc)|*.isc|ALL (*.*)|*.*||", "ISC", true, false, true});
    if (!chosen)
        return;
    // Written directly, because the output path has no change handler: the file is a target and is
    // not read here.
    m_fields.iscOutputDataFile = *chosen;
    m_controls[kJiOutputIsc].text = *chosen;
}

void JtagIscModel::OnBrowseIOVector()
{
    const std::optional<std::string> chosen =
        m_requests.ChooseFile({"Open  IOV  File", "IOV (*.iov)|*.iov|ALL (*.*)|*.*||", "IOV", false, true, false});
    if (!chosen)
        return;
    std::string path = Trimmed(*chosen);
    // A name without an extension gets one, so "pins" becomes "pins.IOV".
    if (chainview::LowerExtension(path).empty())
        path += ".IOV";
    m_controls[kJiIOVectorFile].text = path;
    m_fields.ioVectorFile = path;
    // The vector file's head names the BSDL file it belongs to, and EditCustomIOVector takes the
    // BSDL name from this field.
    if (const std::optional<IovHead> head = IovCodec::ReadHead(path))
        m_fields.bsdlFile = head->bsdlFile;
}

void JtagIscModel::EditCustomIOVector()
{
    // Stays false on each early return below, so OnOK can tell that no custom vector was
    // completed.
    m_customBuilt = false;
    if (Trimmed(m_controls[kJiIOState].box.text) != "Custom")
        return;
    const std::string package = Trimmed(m_controls[kJiPackage].text);
    if (package.empty() || package == "All") {
        DisplayMessageBox(m_context, "Please select specific package for current device.\r\n");
        return;
    }
    // The pin count is read from the package name by joining all of its digits: "TQFP144" gives
    // 144. A name without digits gives 0.
    std::string digits;
    for (char c : package)
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
    if (m_fields.bsdlFile.empty()) {
        DisplayMessageBox(m_context, "Please enter the BSDL file.\r\n");
        return;
    }
    IoVectorEdit edit;
    edit.pinCount = digits.empty() ? 0 : std::atoi(digits.c_str());
    edit.bsdlFile = m_fields.bsdlFile;
    edit.ioState = "Custom";
    const int length = m_fields.preloadLength;
    // Mode 3 passes the present vector on to the editor, and mode 2 starts without one.
    if (length <= 0 || m_fields.preload.empty()) {
        edit.mode = 2;
    } else {
        edit.mode = 3;
        edit.length = length;
        edit.vector.assign(static_cast<std::size_t>(length) + 1, 0);
        // The preload bytes hold the bits right-aligned with the highest first, so unused bits
        // lead. The editor's vector has one byte per cell in the opposite order. With 12 bits
        // there are 4 spare ones: bit 3 of byte 0 goes to vector[11], and bit 0 of byte 1 goes to
        // vector[0].
        const int spare = (8 - length % 8) % 8;
        for (int i = 0; i < length; ++i) {
            const int at = spare + i;
            const std::size_t byte = static_cast<std::size_t>(at / 8);
            // A preload shorter than its stated length leaves the remaining cells at 0.
            if (byte < m_fields.preload.size())
                edit.vector[static_cast<std::size_t>(length - 1 - i)] =
                    static_cast<std::uint8_t>(m_fields.preload[byte] >> (7 - at % 8) & 1);
        }
    }
    edit.ioVectorFile = m_controls[kJiIOVectorFile].text;
    edit.fromOk = m_fromOk;
    // If the edit is abandoned, the record and the box stay unchanged.
    if (!m_requests.EditIoVector(edit))
        return;
    m_fields.preloadLength = edit.resultLength;
    m_fields.ioVectorFile = edit.ioVectorFile;
    m_controls[kJiIOVectorFile].text = edit.ioVectorFile;
    if (edit.result) {
        // The array is sized from the new length and zeroed first, so a shorter result is padded
        // and a longer one is cut.
        const std::size_t n = static_cast<std::size_t>((edit.resultLength + 7) / 8);
        m_fields.preload.assign(n, 0);
        for (std::size_t i = 0; i < n && i < edit.result->size(); ++i)
            m_fields.preload[i] = (*edit.result)[i];
    }
    m_customBuilt = true;
}

void JtagIscModel::OnSelectDevice()
{
    if (!m_context.g_pDeviceList)
        return;
    // Hidden families are removed from a copy, so the program's own list stays complete.
    auto copy = std::make_unique<DeviceList>(m_context.g_pDeviceList.get());
    // Counting down keeps the remaining indexes valid, since each deletion moves the later
    // families up by one.
    for (int f = copy->GetFamilyCount() - 1; f >= 0; --f)
        if (IsHidenFamily(copy->GetFamily(f)))
            copy->DeleteFamily(f);
    const std::optional<DevicePick> pick = m_requests.SelectDevice(*copy, {m_fields.family, m_fields.name, "", ""});
    if (!pick)
        return;
    // A specific device needs no generic description. The pick goes into the record, and the
    // dialog ends with 2, the same value that Cancel sets.
    if (pick->device != "JTAG-ISC" && pick->family != "IEEE 1532") {
        m_fields.name = pick->device;
        m_fields.family = pick->family;
        m_fields.package = pick->package;
        m_fields.reference = pick->pon;
        endResult = 2;
        return;
    }
    // A generic device from another family starts from the defaults. The reset has to come before
    // the picked values are stored, because it writes the same fields.
    if (pick->family != "IEEE 1532") {
        ResetDefaults();
        m_fields.name = pick->device;
        m_fields.family = pick->family;
        m_fields.package = pick->package;
        m_fields.reference = pick->pon;
        m_controls[kJiDeviceName].text = m_fields.name;
        m_controls[kJiPackage].text = m_fields.package;
        m_controls[kJiPartDescription].text = m_fields.reference;
        m_fields.bsdlFile.clear();
        m_controls[kJiBsdlFile].text.clear();
        return;
    }
    ResetDefaults();
    m_fields.family = pick->family;
    m_fields.package = pick->package;
    m_fields.reference = pick->pon;
    m_fields.name = pick->device;
    // The lookup uses the program's list, because the copy belongs to this call and ends with it.
    const FamilyList* family = m_context.g_pDeviceList->GetFamily(m_fields.family.c_str());
    if (!family) {
        Report("Device Family is not valid.");
        return;
    }
    const DeviceInfo* device = family->GetDeviceWithCodeName(m_fields.name.c_str());
    if (!device) {
        Report("Device is not valid.");
        return;
    }
    if (m_fields.name == "JTAG-NOP") {
        m_controls[kJiDeviceName].text = m_fields.name;
        m_controls[kJiBsdlFile].text.clear();
        return;
    }
    const std::string bsdl = Str(device->GetBSDLFile());
    if (!bsdl.empty()) {
        m_fields.bsdlFile = bsdl;
        if (!IsFileReadable(bsdl.c_str())) {
            Report("BSDL file:" + bsdl + "\r\nis not valid or cannot found.\r\nPlease select the new one.\r\n");
            m_fields.bsdlFile.clear();
            m_fields.bsdlFileTime.clear();
            m_controls[kJiBsdlFile].text.clear();
        } else {
            // With the stored name and time empty, setting the box below leads to a parse instead
            // of being skipped as unchanged. OnBsdlFileChanged stores both again if the parse
            // succeeds.
            m_fields.bsdlFileTime.clear();
            m_fields.bsdlFile.clear();
            PutText(kJiBsdlFile, bsdl);
        }
        m_controls[kJiPartDescription].text = m_fields.reference;
        m_controls[kJiDeviceName].text = m_fields.name;
        return;
    }
    if (!m_fields.reference.empty())
        m_controls[kJiPartDescription].text = m_fields.reference;
    m_controls[kJiDeviceName].text = m_fields.name;
    m_controls[kJiPackage].text = m_fields.package;
    // Without a length in the database, the single bypass bit set by ResetDefaults remains.
    if (device->GetBypassLength() != 0) {
        m_fields.bypassLength = device->GetBypassLength();
        m_controls[kJiBypassLength].text = std::to_string(m_fields.bypassLength);
    }
    std::string value;
    // Written highest bit first and as long as the bypass register, so length 1 with value 0 gives
    // "0". At least one bit is produced, and positions from 32 up become '0'.
    for (int b = std::max(m_fields.bypassLength, 1) - 1; b >= 0; --b)
        value += b < 32 && (device->GetBypassValue() >> b & 1u) ? '1' : '0';
    m_fields.bypassValue = value;
    ShowBypassValue();
    m_fields.irLength = device->GetIRLength();
    std::string instruction;
    // The record keeps exactly as many bits as the instruction register has, while the box shows
    // the database number with eight digits. OnOK later rebuilds the bits from the box.
    for (int b = std::max(m_fields.irLength, 1) - 1; b >= 0; --b)
        instruction += b < 32 && (device->GetInstructionBypass() >> b & 1u) ? '1' : '0';
    m_fields.bypassInstruction = instruction;
    m_controls[kJiBypassInstruction].text = Hex("0x%.8lX", device->GetInstructionBypass());
    m_fields.idCodeInstruction = static_cast<std::uint16_t>(device->GetIDInstruction());
    m_controls[kJiIdInstruction].text = Hex("0x%.8lX", m_fields.idCodeInstruction);
    m_fields.idCode = device->GetjtagDeviceID();
    m_controls[kJiIdCode].text = Hex("0x%.8lX", m_fields.idCode);
    m_fields.idCodeMask = device->GetDeviceIDMask();
    m_controls[kJiIdMask].text = Hex("0x%.8lX", m_fields.idCodeMask);
    m_idLength = device->GetIDLength();
    m_controls[kJiIdLength].text = std::to_string(m_idLength);
    if (m_fields.irLength != 0)
        m_controls[kJiIRLength].text = std::to_string(m_fields.irLength);
    if (device->GetUSERCODEInstruction() != 0) {
        m_fields.usercodeInstruction = static_cast<std::uint16_t>(device->GetUSERCODEInstruction());
        m_controls[kJiUsercodeInstruction].text = Hex("0x%.8lX", m_fields.usercodeInstruction);
    }
    // The mask is stored as text in the database and is read as hexadecimal. Without one, the
    // all-ones mask from ResetDefaults stays.
    if (const char* mask = device->GetjtagUESMask(); mask && *mask) {
        m_fields.usercodeMask = HexValue(mask);
        m_controls[kJiUsercodeMask].text = Hex("0x%.8lX", m_fields.usercodeMask);
    }
    FillTree();
}

void JtagIscModel::OnViewLogFile()
{
    const std::string& log = m_context.g_strLogFileName;
    // No log name means there is nothing to show, so the button does nothing.
    if (log.empty())
        return;
    if (!IsFileReadable(log.c_str())) {
        Report("\r\nError opening Report file\r\n" + log + ".\r\nOpen not done.");
        return;
    }
    m_context.log.Close();
    if (!m_requests.OpenInTextEditor(log))
        Report("Error launching external text editor to view file.");
}

void JtagIscModel::OnClicked(int id)
{
    switch (id) {
    case kJiBrowseBsdl:
        OnBrowseBsdl();
        break;
    case kJiBrowseInputIsc:
        OnBrowseInputIsc();
        break;
    case kJiBrowseOutputIsc:
        OnBrowseOutputIsc();
        break;
    case kJiBrowseIOVector:
        OnBrowseIOVector();
        break;
    case kJiEditIOVector:
        EditCustomIOVector();
        break;
    case kJiExpand:
        // Only the flag changes here. It starts as true, so the first click expands the dialog.
        m_bCollapsed = !m_bCollapsed;
        break;
    case kJiSelect:
        OnSelectDevice();
        break;
    case kJiViewLog:
        OnViewLogFile();
        break;
    case kJiOk:
        OnOK();
        break;
    case kJiCancel:
        endResult = 2;
        break;
    default:
        break;
    }
}

// --- OK ---------------------------------------------------------------------

void JtagIscModel::OnOK()
{
    m_requests.WaitCursor(true);
    chainview::JtagIscFields& f = m_fields;
    // The description is cut to 100 characters and, unlike the other texts, is not trimmed.
    f.reference = m_controls[kJiPartDescription].text.substr(0, 100);
    f.name = Trimmed(m_controls[kJiDeviceName].text);
    f.bsdlFile = Trimmed(m_controls[kJiBsdlFile].text);
    f.iscDataFile = Trimmed(m_controls[kJiInputIsc].text);
    f.iscOutputDataFile = Trimmed(m_controls[kJiOutputIsc].text);
    if (f.name.empty()) {
        Refuse("Device Name is not valid.");
        return;
    }
    // The boxes are copied into the record one after another and checked on the way, so after a
    // refusal the earlier fields already hold the new values. A length that is empty or not a
    // number reads as 0 and is refused.
    f.irLength = static_cast<int>(Unsigned(m_controls[kJiIRLength].text));
    if (f.irLength == 0) {
        Refuse("Device Instruction Length is not valid.");
        return;
    }
    f.bypassLength = static_cast<int>(Unsigned(m_controls[kJiBypassLength].text));
    if (f.bypassLength == 0) {
        Refuse("Device Bypass data length is not valid.");
        return;
    }
    // Only an empty box is refused. Text such as "0x" passes and gives no bits.
    if (Trimmed(m_controls[kJiBypassInstruction].text).empty()) {
        Refuse("Device BYPASS Instruction is not valid.");
        return;
    }
    f.bypassInstruction = BitsOfHex(m_controls[kJiBypassInstruction].text);
    if (Trimmed(m_controls[kJiBypassValue].text).empty()) {
        Refuse("Device BYPASS Data Value is not valid.");
        return;
    }
    f.bypassValue = BitsOfHex(m_controls[kJiBypassValue].text);
    // The identity boxes as typed (hexadecimal).
    f.idCode = HexValue(m_controls[kJiIdCode].text);
    f.idCodeMask = HexValue(m_controls[kJiIdMask].text);
    f.idCodeInstruction = static_cast<std::uint16_t>(HexValue(m_controls[kJiIdInstruction].text));
    f.usercodeInstruction = static_cast<std::uint16_t>(HexValue(m_controls[kJiUsercodeInstruction].text));
    f.usercodeMask = HexValue(m_controls[kJiUsercodeMask].text);
    f.package = Trimmed(m_controls[kJiPackage].text);

    const std::string selected = Trimmed(m_treeSelection);
    IscActionList& list = *f.actions;
    // Bypass needs no BSDL file. An empty list gets its one action first, so that index 0 exists
    // to be selected.
    if (IsBypassInst(selected.c_str())) {
        if (list.GetActionCount() == 0)
            list.NewAction()->SetActionName("Bypass");
        list.SetSelectedAction(0);
    } else {
        if (f.bsdlFile.empty()) {
            Refuse("Device BSDL file is not valid.");
            return;
        }
        // The selection may be a procedure's path, and the part before the slash is its action:
        // "Program/Erase" gives "Program". A path without a slash is used whole.
        const std::string action = selected.substr(0, selected.find('/'));
        const int index = list.GetActionIndex(action.c_str());
        list.SetSelectedAction(index);
        if (XcfAction* a = list.GetAction(index))
            for (int p = 0; p < a->GetNumberOfProcedure(); ++p) {
                // Brings the states from the tree back to the list. State 2 alone switches a
                // procedure off, so the procedures in state 3 are set to run.
                const std::string path = action + "/" + Str(a->GetProcedureName(p));
                for (const ActionTreeItem& item : m_tree)
                    if (item.path == path)
                        a->SetProcExecute(p, item.state != 2);
            }
    }
    f.operation = Str(list.GetSelectedActionName());

    ChoiceBox& states = m_controls[kJiIOState].box;
    f.ioState = Trimmed(states.text);
    // The state must equal one of the list's entries exactly, because the branches below compare
    // with those texts.
    bool listed = false;
    for (const std::string& item : states.items)
        listed = listed || item == f.ioState;
    if (!listed) {
        Refuse("Device State is not Valid.");
        return;
    }
    // A vector already completed in this dialog is not edited again. Otherwise the same package
    // and BSDL rules as in EditCustomIOVector are checked here first, so that a failure keeps the
    // dialog open.
    if (f.ioState == "Custom" && !m_customBuilt) {
        f.package = Trimmed(m_controls[kJiPackage].text);
        f.ioVectorFile = m_controls[kJiIOVectorFile].text;
        if (f.package.empty() || f.package == "All") {
            DisplayMessageBox(m_context, "Please select specific package for current device.\r\n");
            m_requests.WaitCursor(false);
            return;
        }
        if (f.bsdlFile.empty()) {
            DisplayMessageBox(m_context, "Please enter the BSDL file.\r\n");
            m_requests.WaitCursor(false);
            return;
        }
        // Tells the editor that it was opened from OK, and is set for this one call.
        m_fromOk = true;
        EditCustomIOVector();
        m_fromOk = false;
    } else if (f.ioState == "Default") {
        // The default state carries no vector, so one left over from another state is removed.
        f.preloadLength = 0;
        f.preload.clear();
    } else if (f.ioState != "Custom") {
        // Every boundary-scan cell driven the same way: the register's length
        // from the BSDL file (a file that cannot be read keeps the last one).
        BScanParser parser;
        if (parser.Initialize(f.bsdlFile.c_str(), m_context.g_strStartDir.c_str()) >= 0 && parser.Read() >= 0) {
            parser.CloseFile();
            if (const BScanPinMap* map = parser.GetPinMap())
                f.preloadLength = map->GetBScanLength();
        }
        // Only "All 1's" fills with ones. "All 0's" and "HighZ" both store zeros, and the state's
        // text tells them apart.
        const std::uint8_t fill = f.ioState == "All 1's" ? 0xFF : 0x00;
        if (f.preloadLength > 0) {
            f.preload.assign(static_cast<std::size_t>((f.preloadLength + 7) / 8), fill);
            // The unused leading bits are cleared to keep the right-aligned form. With 12 cells
            // there are 4 spare bits and 0xFF >> 4 is 0x0F, so the bytes become 0x0F 0xFF.
            if (const int spare = (8 - f.preloadLength % 8) % 8; spare != 0)
                f.preload[0] = static_cast<std::uint8_t>(f.preload[0] & (0xFF >> spare));
        }
    }
    const std::string crc = Trimmed(m_controls[kJiIscCrc].text);
    // The checksum is taken from the box, and an empty box stores 0, which OnInitDialog reads as
    // none.
    f.iscDataFileCrc = crc.empty() ? 0 : HexValue(crc);
    m_requests.WaitCursor(false);
    // Set last, so that the result says accepted only once each check above has passed.
    endResult = 1;
}

} // namespace dialogs
