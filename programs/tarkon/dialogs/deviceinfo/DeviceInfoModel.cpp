// The Device Information dialog without its window: the control table,
// the opening, the device name and the device selection.
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoSupport.h"

#include <cstdlib>

#include "bsdl/BScanParser.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/dialogs/deviceinfo/AccessModes.h"
#include "programs/tarkon/dialogs/diagnostics/IovCodec.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace dialogs {

using chainview::Has;

namespace {

// The ids whose visible text is kept in the control's choice box. IsList searches this array, and
// Text and SetText use the answer to choose between box.text and the plain text member, so a list
// control missing here would have its text read and written in the wrong place.
const int kLists[] = {kDiOperation, kDiTckFrequency, kDiSvfVendor, kDiIOState, kDiAccessMode};

// The captions the template gives its controls (a mnemonic moved where
// two would answer to one letter).
struct Caption {
    int id;
    const char* text;
};
// The constructor copies each text into the control with that id. Captions for kDiOptions do not
// stay as given here: ApplyStoredAccessMode and SetOptionsCaptionForOperation replace them to suit
// the access mode and the operation.
const Caption kCaptions[] = {
    {kDiSelect, "&Select..."},
    {kDiBrowseDataFile, "&Browse"},
    {kDiImportIRLength, "&Import..."},
    {kDiReinitialize, "Re-initialize Part on Program Error"},
    {kDiDebugMode, "Enable Debug Mode"},
    {kDiOptions, "&SPI Flash Options..."},
    {kDiPanelCaption, "  Click on the Arrow to the Left for Additional Data Files Setup"},
    // The data file's Browse keeps its letter; the panel's take others of
    // their own text, and where none is left, none.
    {kDiBrowseReadBack, "Bro&wse"},
    {kDiBrowseMaskFile, "Browse"},
    {kDiPanelEnd, "---"},
    {kDiOk, "&OK"},
    {kDiCancel, "&Cancel"},
    {kDiAdvanced, "&Advanced..."},
    {kDiExpand, "&Expand"},
    {kDiDisableSvfCheck, "Disable SVF File Syntax Checker"},
    {kDiBrowseIOVector, "B&rowse"},
    {kDiBrowseBsdl, "Browse"},
    {kDiEditIOVector, "E&dit"},
    {kDiAccessGroup, "Device Access Options"},
};

// The first entry doubles as the default, since OnInitDialog selects index 0 when the stored
// frequency is empty or reads as zero.
const char* const kTckFrequencies[] = {"1", "5", "10", "15", "20", "25", "30"};
const char* const kSvfVendors[] = {"JTAG STANDARD", "BRENVOK", "ALTERA", "XILINX"};

// The access modes a device gets from its database access text when its
// family names no programming modes: the mode it starts in, the fixed
// entries of the access list and the modes whose operation list is filled.
struct AccessText {
    // Compared as a whole string, so a device whose text is just "JTAG" matches no row even though
    // several rows begin with it.
    const char* access;
    // Used when no access mode is stored yet; a mode already held in m_strAccessMode is kept.
    const char* startMode;
    // These are the words shown to the user, while modes holds the values m_strAccessMode takes.
    // The two need not agree: "JTAG 1532 Mode" is an entry, and the mode behind that row is
    // "JTAG".
    std::initializer_list<const char*> entries;
    std::initializer_list<const char*> modes;
};
const AccessText kAccessTexts[] = {
    {"JTAG/CPU", "EE", {"EE"}, {"EE", "X-EE", "SRAM", "X-SRAM", "CPU"}},
    {"JTAG/SERIAL",
     "JTAG",
     {"JTAG Mode", "Serial Mode"},
     {"JTAG", "SERIAL", "SPI Flash Programming", "SSPI Flash Programming", "Slave SPI Interface Programming",
      "I2C Interface Programming", "SPI2 Flash Programming", "SSPI2 Flash Programming",
      "Dual Boot SPI Flash Programming"}},
    {"JTAG/BURST/SERIAL", "JTAG", {"JTAG 1532 Mode", "JTAG Fast Mode", "Serial Mode"}, {"JTAG", "SERIAL", "BURST"}},
    {"JTAG/XSRAM/BURST/SERIAL",
     "JTAG",
     {"JTAG 1532 Mode", "JTAG Background Mode", "JTAG Fast Mode", "Serial Mode"},
     {"JTAG", "X-SRAM", "SERIAL", "BURST"}},
    {"JTAG/XSRAM/SERIAL", "JTAG", {"JTAG 1532 Mode", "JTAG Background Mode", "Serial Mode"}, {"JTAG", "X-SRAM", "SERIAL"}},
    {"JTAG/XSRAM", "JTAG", {"JTAG 1532 Mode", "JTAG Background Mode"}, {"JTAG", "X-SRAM"}},
    {"FLASH/XFLASH/SRAM/XSRAM",
     "FLASH",
     {"Flash Programming Mode", "Flash Background Mode", "Static RAM Cell Mode", "Static RAM Cell Background Mode"},
     {"FLASH", "XFLASH", "SRAM", "X-SRAM"}},
    {"JTAG/BYTEWIDE", "JTAG", {"Standard JTAG"}, {"JTAG", "Adaptive", "Byte-wide"}},
};

// Gives a pointer into the constant table, valid for the whole run, or null when no row has
// exactly this text. Callers treat null as "no access modes from the database text".
const AccessText* FindAccessText(const std::string& access)
{
    for (const AccessText& a : kAccessTexts)
        if (access == a.access)
            return &a;
    return nullptr;
}

// Whether the device reaches the slave port mode: its family names the mode
// among its programming modes, or its access text lists the mode's list.
bool OffersSlavePortMode(const FamilyList* family, const std::string& access, bool fpga, bool juvo2,
                         const std::string& mode)
{
    // The family's own programming modes take precedence, as they do in
    // FillAccessModesAndOperations. When they exist and none of them translates to the mode, the
    // answer is no, and the access text is not consulted.
    if (family && !family->GetListProgrammingModeControl().empty()) {
        for (const std::string& code : family->GetListProgrammingModeControl())
            if (AccessModeName(code, fpga, juvo2, access == "JTAG") == mode)
                return true;
        return false;
    }
    if (const AccessText* row = FindAccessText(access))
        for (const char* m : row->modes)
            if (mode == m)
                return true;
    return false;
}

// Either the name or the family is enough. The callers test JTAG-SVF and JTAG-STAPL before this,
// so those two names get their own treatment whatever family they carry.
bool IsPseudoPair(const std::string& name, const std::string& family)
{
    return name == "JTAG-NOP" || name == "JTAG-ISC" || family == "IEEE 1532" || family == "Custom";
}

} // namespace

// An exact comparison with the modes that show the SPI Flash options button at opening. "Slave SPI
// Interface Programming" is not one of them, although it mentions SPI.
bool IsSpiFlashMode(const std::string& mode)
{
    return mode == "SPI Flash Programming" || mode == "SSPI Flash Programming" || mode == "SPI2 Flash Programming" ||
           mode == "SSPI2 Flash Programming" || mode == "Dual Boot SPI Flash Programming";
}

// Built on the first call and shared afterwards. The order matters: callers select index 0 as the
// default state, which makes "HighZ" the state shown when none is stored.
const std::vector<const char*>& StandardIOStates()
{
    static const std::vector<const char*> states = {"HighZ",   "All 1's", "All 0's",   "Leave Alone",
                                                    "Capture", "Custom",  "Dynamic IO"};
    return states;
}

DeviceInfoModel::DeviceInfoModel(tarkon::ShellContext& context, DeviceInfoRequests& requests)
    : m_context(context), m_requests(requests)
{
    for (const Caption& c : kCaptions)
        m_controls[c.id].text = c.text;
    // Indexing the map is done for its side effect: it creates an entry with default values. Text
    // and FindExact look ids up without creating them, so controls without a caption are entered
    // here to be present from the start.
    for (int id : {kDiFullName, kDiPackage, kDiDataFile, kDiIRLength, kDiReadBackFile, kDiMaskFile, kDiIOVectorFile,
                   kDiBsdlFile, kDiPartDescription, kDiDeviceName, kDiIRSpin, kDiFrame})
        m_controls[id];
    for (int id : kLists)
        m_controls[id];
}

// Closes the Kelmix options through m_requests if they are still open, so the requests object must
// still be usable when the model is destroyed.
DeviceInfoModel::~DeviceInfoModel() { OnDestroy(); }

bool DeviceInfoModel::IsList(int id)
{
    for (int l : kLists)
        if (l == id)
            return true;
    return false;
}

// Turns hexadecimal text with a two-character prefix into bytes, high digit first; length is in
// bits and is rounded up to whole bytes. For example "0x1A2F" with length 12 gives (12 + 7) / 8 =
// 2 bytes, 0x1A and 0x2F. A length of zero or less gives an empty vector.
std::vector<std::uint8_t> DeviceInfoModel::PackVector(const std::string& text, int length)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length > 0 ? (length + 7) / 8 : 0), 0);
    const auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
    };
    // Starting at 2 skips the prefix without checking what it is. The loop ends at the shorter of
    // text and buffer: missing digits leave zero bytes, extra digits are dropped, and so is a last
    // digit without a partner. A character that is not hexadecimal counts as 0.
    for (std::size_t i = 2, b = 0; i + 1 < text.size() && b < bytes.size(); i += 2, ++b)
        bytes[b] = static_cast<std::uint8_t>(digit(text[i]) << 4 | digit(text[i + 1]));
    return bytes;
}

// --- The control table ---------------------------------------------------

std::string DeviceInfoModel::Text(int id) const
{
    // Uses find because the method is const and must not add an entry; an id that was never
    // entered reads as empty text.
    const auto it = m_controls.find(id);
    if (it == m_controls.end())
        return {};
    return IsList(id) ? it->second.box.text : it->second.text;
}

// Changes the text alone. No handler runs and no list entry is selected, so a list can show a
// value that is not among its items, as happens with a stored frequency or I/O state.
void DeviceInfoModel::SetText(int id, const std::string& text)
{
    if (IsList(id))
        m_controls[id].box.text = text;
    else
        m_controls[id].text = text;
}

// Unlike SetText, this also runs the handler a typed change would run, for the device name and the
// data file. Use it where the dependent lists and controls must follow the new value, and SetText
// where they must not.
void DeviceInfoModel::PutText(int id, const std::string& text)
{
    SetText(id, text);
    if (id == kDiDeviceName)
        OnUpdateDeviceName();
    else if (id == kDiDataFile)
        OnUpdateDataFile();
}

void DeviceInfoModel::Enable(std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        m_controls[id].enabled = on;
}

void DeviceInfoModel::Show(std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        m_controls[id].shown = on;
}

void DeviceInfoModel::ResetList(int id) { Box(id).Reset(); }

void DeviceInfoModel::AddItem(int id, const std::string& text) { Box(id).Add(text); }

// Selects without running the handlers that OnSelect runs, so code that fills lists can call it
// freely. An index outside the items clears the text: selecting 0 in an empty operation list
// leaves an empty field instead of the former operation.
void DeviceInfoModel::SelectItem(int id, int i)
{
    ChoiceBox& box = Box(id);
    box.Select(i);
    // No entry to select: the list shows nothing.
    if (i < 0 || i >= static_cast<int>(box.items.size()))
        box.text.clear();
}

// An id that was never entered gives -1, which SelectStoredOperation handles like an entry that
// was not found.
int DeviceInfoModel::FindExact(int id, const std::string& text) const
{
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? -1 : it->second.box.Find(text);
}

void DeviceInfoModel::SetIRLengthText(unsigned n) { SetText(kDiIRLength, std::to_string(n)); }

// Overloads the Box that takes a control id: with a string it shows a message, with an int it
// gives the control's choice box.
void DeviceInfoModel::Box(const std::string& text) { DisplayMessageBox(m_context, text); }

// Shows the box first and writes the message afterwards; LogAndBox does the same two steps in the
// opposite order.
void DeviceInfoModel::BoxAndLog(const std::string& text)
{
    DisplayMessageBox(m_context, text);
    DisplayMessage(m_context, text);
}

void DeviceInfoModel::Log(const std::string& text) { DisplayMessage(m_context, text); }

void DeviceInfoModel::LogAndBox(const std::string& text)
{
    DisplayMessage(m_context, text);
    DisplayMessageBox(m_context, text);
}

bool DeviceInfoModel::Ask(const std::string& question) { return DisplayYesNoBox(m_context, question); }

int DeviceInfoModel::AskYesNoCancel(const std::string& question) { return DisplayYesNoCancelBox(m_context, question); }

DeviceInfo* DeviceInfoModel::Device(const std::string& name) const
{
    return deviceinfo::DeviceByCodeOrName(m_context.g_pDeviceList.get(), name);
}

// Gives null when no database is loaded as well as for a lookup that finds nothing, so callers
// must test the result before using it.
FamilyList* DeviceInfoModel::Family(const std::string& name) const
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    return db ? db->GetFamily(name.c_str()) : nullptr;
}

std::unique_ptr<DeviceList> DeviceInfoModel::DatabaseWithoutHiddenFamilies() const
{
    auto copy = std::make_unique<DeviceList>(m_context.g_pDeviceList.get());
    // Runs from the last family to the first because a deletion moves the later ones down. With
    // five families, deleting index 3 moves index 4 into its place, and that one has already been
    // tested; counting upwards would step over it.
    for (int f = copy->GetFamilyCount() - 1; f >= 0; --f)
        if (IsHidenFamily(copy->GetFamily(f)))
            copy->DeleteFamily(f);
    return copy;
}

// --- Dispatch of the user's actions -------------------------------------

void DeviceInfoModel::OnEditText(int id, const std::string& text)
{
    // The text is stored before the handler runs, because handlers such as OnUpdateDeviceName read
    // the new value back through Text rather than receiving it.
    SetText(id, text);
    switch (id) {
    case kDiDeviceName:
        OnUpdateDeviceName();
        break;
    case kDiDataFile:
        OnUpdateDataFile();
        break;
    case kDiIOState:
        OnEditchangeIOState();
        break;
    default:
        break;
    }
}

// The entry is selected first so that the handler finds the list already showing the user's
// choice. Changes made by the code itself go through SelectItem and do not come here.
void DeviceInfoModel::OnSelect(int id, int i)
{
    SelectItem(id, i);
    switch (id) {
    case kDiSvfVendor:
        OnSelchangeSvfVendor();
        break;
    case kDiIOState:
        OnSelchangeIOState();
        break;
    case kDiOperation:
        OnSelchangeOperation();
        break;
    case kDiAccessMode:
        OnAccessModeChange();
        break;
    default:
        break;
    }
}

void DeviceInfoModel::OnClicked(int id)
{
    DialogControl& c = m_controls[id];
    // The check boxes flip before the dispatch, so OnDisableSvfSyntaxCheck runs with the new
    // state. The other two boxes have no handler below; for them the flip is the whole effect.
    if (id == kDiReinitialize || id == kDiDebugMode || id == kDiDisableSvfCheck)
        c.checked = !c.checked;
    switch (id) {
    case kDiImportIRLength:
        OnImportIRLength();
        break;
    case kDiBrowseBsdl:
        OnBrowseBsdl();
        break;
    case kDiSelect:
        OnSelectDevice();
        break;
    case kDiBrowseDataFile:
        OnBrowseDataFile();
        break;
    case kDiAdvanced:
        OnAdvanced();
        break;
    case kDiBrowseIOVector:
        OnBrowseIOVector();
        break;
    case kDiExpand:
        OnExpand();
        break;
    case kDiDisableSvfCheck:
        OnDisableSvfSyntaxCheck();
        break;
    case kDiOptions:
        OnOptionsButton();
        break;
    case kDiBrowseMaskFile:
        OnBrowseMaskFile();
        break;
    case kDiBrowseReadBack:
        OnBrowseReadBackFile();
        break;
    case kDiEditIOVector:
        // The BSDL file as the field shows it, typed or browsed, as OK reads it.
        m_strBsdlFile = Trimmed(Text(kDiBsdlFile));
        EditCustomIOVector();
        break;
    case kDiOk:
        OnOK();
        break;
    case kDiCancel:
        OnCancel();
        break;
    default:
        break;
    }
}

// OnInitDialog resets endResult to 0. OnSelectDevice also sets 2, for picks that end the dialog in
// the same way.
void DeviceInfoModel::OnCancel() { endResult = 2; }

void DeviceInfoModel::ToggleExpand() { m_bNarrow = !m_bNarrow; }

void DeviceInfoModel::OnDestroy()
{
    if (m_requests.KelmixOptionsOpen())
        m_requests.CloseKelmixOptions();
}

// --- Opening --------------------------------------------------------------

std::string DeviceInfoModel::ReadCableType() const
{
    // A missing or empty setting falls back to "BRENVOK". OnInitDialog keeps the result in
    // m_strCableType, which ApplySelectedAccess later compares with "NARV Serial" to choose the
    // short operation list.
    const std::string cable = tarkon::ReadSetting(m_context, "Port and Cable Setting", "Cable");
    return cable.empty() ? "BRENVOK" : cable;
}

// Fills the list without selecting anything; the caller must follow with a selection or a stored
// text.
void DeviceInfoModel::FillStandardIOStates()
{
    ResetList(kDiIOState);
    for (const char* s : StandardIOStates())
        AddItem(kDiIOState, s);
}

void DeviceInfoModel::FillDefaultOperations()
{
    ResetList(kDiOperation);
    for (const std::string& o : DefaultOperations())
        AddItem(kDiOperation, o);
    SelectItem(kDiOperation, 0);
}

// Several of these tests return codes rather than plain yes or no, so the comparisons matter: only
// result 1 of IsMDRInst and result 2 of IsSecurityNeedDataFile count here.
// SetOptionsCaptionForOperation, by contrast, accepts every nonzero result of IsMDRInst.
bool DeviceInfoModel::DataFileNotNeeded(const std::string& operation) const
{
    const char* o = operation.c_str();
    return IsCalculateChecksumInst(o) || IsCalculateDataCRCInst(o) || IsDisplayIDInst(o) || IsVerifyIDInst(o) ||
           IsDisplayUSERCODEInst(o) || IsEraseOnlyInst(o) || IsRefreshInst(o) || IsReadDONEInst(o) ||
           IsReadInst(o) || IsProgramDONEInst(o) || IsEraseDONEInst(o) || IsControlRegisterInst(o) ||
           IsBypassInst(o) || IsScanInst(o) || IsMDRInst(o) == 1 || IsSecurityNeedDataFile(o) == 2;
}

// This can only switch the controls off. A caller that wants them on for other operations must
// enable them first, as OnInitDialog does just before calling it.
void DeviceInfoModel::DisableDataFileForOperation()
{
    if (m_strDeviceName == "JTAG-NOP" || m_strFamily == "Custom" || DataFileNotNeeded(m_strOperation))
        Enable({kDiBrowseDataFile, kDiDataFile}, false);
}

// Opens in layers: fixed lists and stored texts first, then the device name and data file through
// their handlers, and last the settings those handlers may have overwritten. The order carries
// meaning, since OnUpdateDeviceName rebuilds lists, enables controls and resets check boxes that
// the later steps correct.
bool DeviceInfoModel::OnInitDialog()
{
    endResult = 0;
    SetText(kDiPartDescription, m_strPartDescription);
    SetText(kDiBsdlFile, m_strBsdlFile);
    SetText(kDiPackage, m_strPackage);
    SetIRLengthText(static_cast<unsigned>(m_nIRLength));
    Check(kDiDisableSvfCheck, m_bDisableSvfSyntaxCheck);

    panelCollapsed = true;
    Show({kDiPanelCaption, kDiPanelEnd}, false);
    m_strCableType = ReadCableType();
    // Set to false so that the toggle on the next step turns it to true: the dialog opens narrow
    // whatever the member held before.
    m_bNarrow = false;
    ToggleExpand();

    SetText(kDiIRSpin, m_strVendor == "Pelmor" ? "6" : "5");
    Enable({kDiIRLength, kDiImportIRLength}, false);

    ResetList(kDiTckFrequency);
    for (const char* f : kTckFrequencies)
        AddItem(kDiTckFrequency, f);
    // atoi gives 0 both for "0" and for text that does not start with a number, so either one
    // selects the first entry, "1". Any other stored value is shown as it is, even if the list
    // does not contain it.
    if (m_strTckFrequency.empty() || std::atoi(m_strTckFrequency.c_str()) == 0)
        SelectItem(kDiTckFrequency, 0);
    else
        SetText(kDiTckFrequency, m_strTckFrequency);

    ResetList(kDiSvfVendor);
    for (const char* v : kSvfVendors)
        AddItem(kDiSvfVendor, v);
    if (m_strSvfVendor.empty())
        SelectItem(kDiSvfVendor, 0);
    else
        SetText(kDiSvfVendor, m_strSvfVendor);

    FillStandardIOStates();
    if (m_strIOState.empty())
        SelectItem(kDiIOState, 0);
    else
        SetText(kDiIOState, m_strIOState);
    const std::initializer_list<int> vectorControls = {kDiEditIOVector, kDiBsdlFile, kDiBrowseBsdl,
                                                       kDiBrowseIOVector, kDiIOVectorFile};
    if (m_strIOState == "Custom" || m_strIOState == "Dynamic IO") {
        Enable(vectorControls, true);
        if (!m_strIOVectorFile.empty()) {
            SetText(kDiIOVectorFile, m_strIOVectorFile);
            // The BSDL file named in the vector file's head replaces the stored one, which keeps
            // the two files matched. If no head can be read, the stored name, already put in the
            // field above, remains.
            if (const std::optional<IovHead> head = IovCodec::ReadHead(m_strIOVectorFile)) {
                m_strBsdlFile = head->bsdlFile;
                SetText(kDiBsdlFile, m_strBsdlFile);
            }
        } else if (!m_strBsdlFile.empty()) {
            SetText(kDiBsdlFile, m_strBsdlFile);
        }
    } else if (m_strIOState == "Capture") {
        Enable({kDiEditIOVector, kDiBrowseIOVector, kDiIOVectorFile}, false);
        Enable({kDiBsdlFile, kDiBrowseBsdl}, true);
        m_strIOVectorFile.clear();
    } else {
        if (m_strIOState.empty())
            SelectItem(kDiIOState, 0);
        Enable(vectorControls, false);
        m_strIOVectorFile.clear();
    }

    // Gives the operation list some content before the name is applied. OnUpdateDeviceName refills
    // the list only for a device it finds, so an empty or unknown name leaves these defaults in
    // place.
    FillDefaultOperations();
    // Kept aside while the name and data file handlers run and written back near the end, so the
    // dialog opens with the stored usercode whatever those handlers do to the member.
    const std::string usercode = m_strUsercode;
    if (!m_strDeviceName.empty())
        PutText(kDiDeviceName, m_strDeviceName);
    if (!m_strDataFile.empty())
        PutText(kDiDataFile, m_strDataFile);
    if (m_nIRLength != 0)
        SetIRLengthText(static_cast<unsigned>(m_nIRLength));
    // Searches the list the device name has just filled, which is why it comes after PutText. A
    // stored operation that is not in the list leaves the current selection alone.
    if (!m_strOperation.empty()) {
        const std::vector<std::string>& items = Box(kDiOperation).items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == m_strOperation) {
                SelectItem(kDiOperation, static_cast<int>(i));
                break;
            }
    }

    // The state for an ordinary device. The branches below change it for the special devices, so
    // these lines have to come before them.
    Enable({kDiTckFrequency, kDiSvfVendor}, false);
    Show({kDiDisableSvfCheck}, false);
    Enable({kDiIOState}, true);
    const std::initializer_list<int> ioControls = {kDiIOState,    kDiEditIOVector,   kDiBsdlFile,
                                                   kDiBrowseBsdl, kDiBrowseIOVector, kDiIOVectorFile};
    if (m_strDeviceName == "JTAG-SVF") {
        Show({kDiDisableSvfCheck}, true);
        Enable({kDiOperation, kDiTckFrequency, kDiSvfVendor}, true);
        Enable(ioControls, false);
        ResetList(kDiOperation);
        AddItem(kDiOperation, "Bypass");
        AddItem(kDiOperation, "Process SVF");
        // Index 1 is "Process SVF", the useful choice for this device; the JTAG-ISC and similar
        // devices further down get the same two entries but are held at index 0, "Bypass".
        SelectItem(kDiOperation, 1);
    } else if (m_strDeviceName == "JTAG-STAPL") {
        Enable({kDiOperation, kDiDataFile}, true);
        m_strReadBackFile.clear();
        m_strMaskFile.clear();
        SetText(kDiReadBackFile, "");
        SetText(kDiMaskFile, "");
        Enable(ioControls, false);
        if (!m_strDataFile.empty()) {
            // The database has no length for a STAPL device: its file's.
            int n = GetStaplIRLength(m_strDataFile);
            // When the file yields no length, the stored one is shown and the field is opened for
            // editing. With 0 from the file and 8 stored, the user sees 8 and can change it; with
            // 10 from the file, the field shows 10 and stays locked.
            if (n < 1) {
                n = m_nIRLength;
                Enable({kDiIRLength, kDiImportIRLength}, true);
            }
            if (n > 0)
                SetIRLengthText(static_cast<unsigned>(n));
            FillStaplActions(m_strDataFile, false);
        }
    } else if (IsPseudoPair(m_strDeviceName, m_strFamily)) {
        ResetList(kDiOperation);
        AddItem(kDiOperation, "Bypass");
        AddItem(kDiOperation, "Process SVF");
        SelectItem(kDiOperation, 0);
        Enable({kDiOperation}, false);
        SetText(kDiDataFile, "");
        m_strReadBackFile.clear();
        m_strMaskFile.clear();
        SetText(kDiReadBackFile, "");
        SetText(kDiMaskFile, "");
        Enable(ioControls, false);
    } else {
        // The operation can be chosen per device only while no override is in force.
        Enable({kDiOperation}, m_strOperationOverride == "No Override");
    }

    SetText(kDiPartDescription, m_strPartDescription);
    m_strUsercode = usercode;

    Show({kDiOptions}, false);
    // The mode tested here may come from the name handler rather than from storage, because
    // FillAccessModesAndOperations supplies a starting mode when the member is empty.
    if (m_strAccessMode.empty()) {
        Show({kDiAccessGroup, kDiAccessMode}, false);
        ResetList(kDiAccessMode);
    } else {
        Show({kDiAccessGroup, kDiAccessMode}, true);
        ApplyStoredAccessMode();
    }

    // OnUpdateDeviceName set these boxes from the database and from fixed values, so the members
    // are shown again here. For an FPGA or Narv family ShowPanelForFamily has cleared
    // m_bReinitialize, and that box therefore opens unchecked.
    Check(kDiReinitialize, m_bReinitialize);
    Check(kDiDebugMode, m_bDebugMode);
    SetOptionsCaptionForOperation();

    // Enabled first and then disabled if the device or the stored operation needs no file; the
    // opposite order would undo the restriction.
    Enable({kDiBrowseDataFile, kDiDataFile}, true);
    DisableDataFileForOperation();
    return true;
}

// The stored access mode's list and the controls it changes at opening.
void DeviceInfoModel::ApplyStoredAccessMode()
{
    const std::string& mode = m_strAccessMode;
    const std::initializer_list<int> ioControls = {kDiIOState,    kDiEditIOVector,   kDiBsdlFile,
                                                   kDiBrowseBsdl, kDiIOVectorFile, kDiBrowseIOVector};
    if (mode == "SERIAL" || mode == "BURST") {
        FillOperationsOf(mode);
        Enable(ioControls, false);
    } else if (IsSpiFlashMode(mode)) {
        m_controls[kDiOptions].text = "SPI Flash Options...";
        Show({kDiOptions}, true);
        FillOperationsOf(mode);
        // A scan operation takes no flash options, so the button shown two steps earlier is hidden
        // again.
        if (IsScanInst(m_strOperation.c_str()))
            Show({kDiOptions}, false);
    } else if (mode == "Parallel Flash Programming") {
        m_controls[kDiOptions].text = "Parallel Flash Options...";
        Show({kDiOptions}, true);
        FillParallelFlashOperations();
    } else {
        FillOperationsOf(mode);
    }
}

// Gives the options button the caption for the current operation. When no test matches, the button
// keeps its caption and visibility, so what ApplyStoredAccessMode set for a flash mode survives.
void DeviceInfoModel::SetOptionsCaptionForOperation()
{
    const char* op = m_strOperation.c_str();
    const char* family = m_strFamily.c_str();
    DialogControl& button = m_controls[kDiOptions];
    if (IsMDRInst(op)) {
        button.text = "Kelmix Options...";
        button.shown = true;
        Enable({kDiExpand}, true);
        if (IsDunor1Family(family))
            Enable({kDiIOState}, false);
    } else if ((IsDunorFamily(family) || IsJuvo2Family(family)) && IsOperationNeedFlashProtect(op)) {
        button.text = "Protection Key...";
        button.shown = true;
    }
    // A separate test, not a continuation of the one above, so its caption wins when both apply:
    // an operation that needs a protection key and an encryption key ends up with "Security
    // Key...".
    if (IsProgramInst(op) == 12) {
        button.text = "User FLASH Options...";
        button.shown = true;
    } else if (IsOperationNeedEncryptKey(op)) {
        button.text = "Security Key...";
        button.shown = true;
    }
}

// --- The device name ------------------------------------------------------

void DeviceInfoModel::ShowPanelForFamily()
{
    // Other families leave the panel as it is, which is hidden, because OnUpdateDeviceName hides
    // it before calling this.
    if (IsFPGADevice(m_context, m_strFamily.c_str()) || IsNarvFamily(m_strFamily.c_str())) {
        Show({kDiPanelCaption, kDiPanelEnd}, true);
        panelCollapsed = true;
        SetText(kDiReadBackFile, m_strReadBackFile);
        SetText(kDiMaskFile, m_strMaskFile);
        m_bReinitialize = false;
        const DeviceList* db = m_context.g_pDeviceList.get();
        // The box can be used only if the database allows it for the family, and it starts
        // unchecked in either case. For a Narv family this replaces the disabled state that
        // ApplyDeviceControls has just set.
        Enable({kDiReinitialize}, db && db->GetReInitializewfamilyName(m_strFamily.c_str()));
        Check(kDiReinitialize, false);
    }
}

// Runs after every edit of the name, so it also sees half-typed names. For a name the database
// does not know, the device part is skipped, and only the controls that depend on special names
// and the current family are updated.
void DeviceInfoModel::OnUpdateDeviceName()
{
    Show({kDiPanelCaption, kDiPanelEnd, kDiOptions}, false);
    panelCollapsed = true;
    m_strDeviceName = Trimmed(Text(kDiDeviceName));
    if (DeviceInfo* device = Device(m_strDeviceName)) {
        device->RestoreDeviceBackupValue();
        m_strFamily = deviceinfo::Str(device->GetFamily());
        const DeviceList* db = m_context.g_pDeviceList.get();
        Check(kDiReinitialize, db->GetReInitializewfamilyName(m_strFamily.c_str()));
        Show({kDiDebugMode}, db->GetDebugModewfamilyName(m_strFamily.c_str()));
        Check(kDiDebugMode, false);
        FamilyList* family = Family(m_strFamily);

        // The family's first boundary scan entry supplies the I/O states when there is one;
        // otherwise the standard states are used. The list is rebuilt for each device, while the
        // state in m_strIOState is kept and shown as text.
        ResetList(kDiIOState);
        if (!family || family->GetListBScanControl().empty())
            FillStandardIOStates();
        else
            for (const std::string& s : family->GetListBScanControl().front().Operations)
                AddItem(kDiIOState, s);
        if (m_strIOState.empty())
            SelectItem(kDiIOState, 0);
        else
            SetText(kDiIOState, m_strIOState);

        if (m_strDeviceName == "JTAG-STAPL")
            m_nIRLength = device->GetIRLength();
        m_strVendor = deviceinfo::Str(device->GetVendor());
        m_strComm = deviceinfo::Str(device->GetComm());
        // Only empty members are filled from the first package. OnSelectDevice relies on this: it
        // assigns the chosen package and PON before putting the name, and they must not be
        // replaced by those of package 0.
        if (const Package* first = device->GetDevicePackage()->GetPackage(0)) {
            if (m_strPackage.empty())
                m_strPackage = deviceinfo::Str(first->GetType());
            if (m_strFullName.empty())
                m_strFullName = deviceinfo::Str(first->GetPON());
            if (m_strPON.empty())
                m_strPON = deviceinfo::Str(first->GetPON());
        }
        SetText(kDiPackage, m_strPackage);
        SetText(kDiFullName, m_strPON);
        SetIRLengthText(static_cast<unsigned>(m_nIRLength));

        // The hint points at the part description and stays for 50000 ms, that is 50 seconds.
        if (device->GetPin() == 6 && m_strVendor == "Pelmor") {
            BalloonHint hint;
            hint.title = "Six-pins configuration device recommendation";
            hint.text = "Connect:\r\n\tReset (TRST) signal to VCC\r\n\tProgram Enable (ENABLE) signal to GND.";
            hint.anchor = kDiPartDescription;
            hint.options = 0x08 | 0x20;
            hint.timeoutMs = 50000;
            m_requests.ShowBalloon(hint);
        }
        FillAccessModesAndOperations(*device, family);
    }
    // Must run before the length check at the end, which reads two results of this call: whether
    // the length field is enabled and the data file kind. The panel comes second because the
    // special devices hide it and only a matching family may show it again.
    ApplyDeviceControls();
    ShowPanelForFamily();
    // A device whose length the user cannot set has the database's; an SVF
    // or STAPL device has the length its file gives, which the database lacks.
    if (const DeviceInfo* device = Device(m_strDeviceName);
        device && !m_controls[kDiIRLength].enabled && m_nDataFileKind == 0) {
        m_nIRLength = device->GetIRLength();
        SetIRLengthText(static_cast<unsigned>(m_nIRLength));
    }
}

// Keeps the stored operation if the new list has it and otherwise falls back to the first entry.
void DeviceInfoModel::SelectStoredOperation()
{
    const int at = FindExact(kDiOperation, m_strOperation);
    SelectItem(kDiOperation, at >= 0 ? at : 0);
}

// Takes the access modes from one of three sources, in this order: the family's programming modes,
// the table row for the device's access text, or none, in which case the mode is cleared and the
// group hidden. An existing mode that fits is kept, so reopening the dialog does not reset it.
void DeviceInfoModel::FillAccessModesAndOperations(DeviceInfo& device, FamilyList* family)
{
    const std::string access = deviceinfo::Str(device.GetAccess());
    const bool fpga = IsFPGADevice(m_context, m_strFamily.c_str()) != 0;
    const bool juvo2 = IsJuvo2Family(m_strFamily.c_str()) != 0;
    // A slave port mode left by the device the name named before is dropped
    // when this device cannot be reached through that port: it would keep
    // the other device's operations and a mode the run refuses.
    if (IsSlavePortMode(m_strAccessMode) && !OffersSlavePortMode(family, access, fpga, juvo2, m_strAccessMode))
        m_strAccessMode.clear();
    if (family && !family->GetListProgrammingModeControl().empty()) {
        const std::vector<std::string>& codes = family->GetListProgrammingModeControl();
        if (m_strAccessMode.empty()) {
            // A family reached through a slave port starts in that port's
            // mode by the value the run and the chain file know; the short
            // code would leave an empty list and a device the run cannot reach.
            const std::string name = AccessModeName(codes.front(), fpga, juvo2, access == "JTAG");
            m_strAccessMode = IsSlavePortMode(name) ? name : codes.front();
        }
        Show({kDiAccessGroup, kDiAccessMode}, true);
        ResetList(kDiAccessMode);
        // A code without a name for this device is left out of the list rather than shown as an
        // empty entry.
        for (const std::string& code : codes) {
            const std::string name = AccessModeName(code, fpga, juvo2, access == "JTAG");
            if (!name.empty())
                AddItem(kDiAccessMode, name);
        }
        SelectItem(kDiAccessMode, 0);
        // The operation list is filled for these modes and, just below, for slave port modes. For
        // any other value it keeps its present entries, and the stored operation is looked up
        // among those.
        for (const char* mode :
             {"JTAG", "X-SRAM", "SERIAL", "XFLASH", "SRAM", "FLASH", "ATDI", "SECURITY", "SECKEYS", "SECPRODUCT"})
            if (m_strAccessMode == mode) {
                FillOperationsOf(m_strAccessMode);
                break;
            }
        if (IsSlavePortMode(m_strAccessMode))
            FillOperationsOf(m_strAccessMode);
        SelectStoredOperation();
    } else if (const AccessText* row = FindAccessText(access)) {
        if (m_strAccessMode.empty())
            m_strAccessMode = row->startMode;
        Show({kDiAccessGroup, kDiAccessMode}, true);
        ResetList(kDiAccessMode);
        for (const char* e : row->entries)
            AddItem(kDiAccessMode, e);
        const bool cpu = access == "JTAG/CPU";
        // For CPU access nothing is selected here or at the end of this branch; the further modes
        // are added according to what the family's operations mention.
        if (!cpu)
            SelectItem(kDiAccessMode, 0);
        std::vector<std::string> added;
        // Several operations can point to the same mode, for example two that both mention
        // "Byte-wide", so what has been added is remembered and each optional entry appears once.
        const auto addOnce = [&](const char* entry) {
            for (const std::string& a : added)
                if (a == entry)
                    return;
            added.push_back(entry);
            AddItem(kDiAccessMode, entry);
        };
        for (int i = 0; family && i < family->GetOperationCount(); ++i) {
            const std::string op = deviceinfo::Str(family->GetOperation(i));
            if (op.empty())
                continue;
            if (cpu) {
                if (Has(op, "XEE"))
                    addOnce("X-EE");
                if (Has(op, "SRAM"))
                    addOnce("SRAM");
                if (Has(op, "XSRAM"))
                    addOnce("X-SRAM");
                if (Has(op, "PCM"))
                    addOnce("CPU");
            } else if (access == "JTAG/BYTEWIDE") {
                if (Has(op, "Intelligent"))
                    addOnce("Adaptive JTAG");
                if (Has(op, "Byte-wide"))
                    addOnce("Byte-wide");
            }
        }
        for (const char* mode : row->modes)
            if (m_strAccessMode == mode) {
                FillOperationsOf(m_strAccessMode);
                break;
            }
        if (!cpu)
            SelectStoredOperation();
    } else {
        // Plain "JTAG" access arrives here, as do the access texts with ATDI, since the table has
        // no row for them. The operations are then listed unfiltered from the family, or as a
        // single "Bypass" for Custom.
        m_strAccessMode.clear();
        Show({kDiAccessGroup, kDiAccessMode}, false);
        ResetList(kDiAccessMode);
        ResetList(kDiOperation);
        if (m_strFamily == "Custom") {
            AddItem(kDiOperation, "Bypass");
        } else {
            for (int i = 0; family && i < family->GetOperationCount(); ++i)
                if (const std::string op = deviceinfo::Str(family->GetOperation(i)); !op.empty())
                    AddItem(kDiOperation, op);
        }
        SelectItem(kDiOperation, 0);
    }
    // The kind is 1 for an SVF device, 2 for a STAPL device and 0 for one with its length in the
    // database. OnUpdateDeviceName copies the database length only when the kind is 0.
    if (m_strDeviceName == "JTAG-SVF") {
        m_nDataFileKind = 1;
        SelectItem(kDiOperation, 1);
    } else if (m_strDeviceName == "JTAG-STAPL") {
        m_nDataFileKind = 2;
        SelectItem(kDiOperation, 0);
    } else if (IsPseudoPair(m_strDeviceName, m_strFamily)) {
        Enable({kDiDataFile, kDiOperation, kDiBrowseDataFile}, false);
        Enable({kDiIRLength, kDiImportIRLength}, true);
    }
}

// The controls of the special devices and families, known or not.
void DeviceInfoModel::ApplyDeviceControls()
{
    const std::initializer_list<int> vector = {kDiIOState, kDiEditIOVector, kDiBsdlFile, kDiBrowseBsdl};
    // Clears the members as well as the controls, so options ticked for the previous device are
    // not carried over invisibly to one that does not offer them.
    const auto specialDevice = [&] {
        m_bReinitialize = false;
        m_bDebugMode = false;
        Enable({kDiReinitialize}, false);
        Check(kDiReinitialize, false);
        Show({kDiOptions, kDiPanelCaption, kDiPanelEnd}, false);
        panelCollapsed = true;
        Check(kDiDebugMode, false);
        Show({kDiDebugMode}, false);
    };
    if (m_strDeviceName == "JTAG-SVF") {
        specialDevice();
        m_nDataFileKind = 1;
        Enable({kDiOperation}, true);
        Show({kDiDisableSvfCheck}, true);
        Enable({kDiTckFrequency, kDiSvfVendor}, true);
        Enable(vector, false);
    } else if (m_strDeviceName == "JTAG-STAPL") {
        specialDevice();
        m_nDataFileKind = 2;
        Enable({kDiDataFile, kDiBrowseDataFile, kDiOperation}, true);
        m_strReadBackFile.clear();
        m_strMaskFile.clear();
        SetText(kDiReadBackFile, "");
        SetText(kDiMaskFile, "");
        // Locked here because the length should come from the STAPL file; OnInitDialog unlocks the
        // field when the file gives none.
        Enable({kDiIRLength, kDiImportIRLength}, false);
        Enable(vector, false);
    } else if (IsPseudoPair(m_strDeviceName, m_strFamily)) {
        specialDevice();
        Enable({kDiDataFile, kDiBrowseDataFile}, false);
        SetText(kDiDataFile, "");
        m_strReadBackFile.clear();
        m_strMaskFile.clear();
        SetText(kDiReadBackFile, "");
        SetText(kDiMaskFile, "");
        Enable({kDiIRLength, kDiImportIRLength}, true);
        Enable({kDiOperation}, false);
        Enable(vector, false);
    } else if (IsNarvFamily(m_strFamily.c_str())) {
        Show({kDiDisableSvfCheck}, false);
        Enable({kDiIRLength, kDiImportIRLength}, false);
        Enable({kDiDataFile, kDiBrowseDataFile}, true);
        Enable({kDiTckFrequency, kDiSvfVendor, kDiIOState, kDiReinitialize, kDiBrowseIOVector, kDiIOVectorFile,
                kDiBsdlFile, kDiBrowseBsdl},
               false);
        Check(kDiReinitialize, false);
        m_nDataFileKind = 0;
        Check(kDiDebugMode, false);
        Show({kDiDebugMode}, false);
    } else {
        // Sets back what the special branches changed, since the user may go from a JTAG-SVF
        // device straight to an ordinary one: without this the syntax check box would stay visible
        // and the SVF frequency and vendor lists enabled.
        Enable({kDiOperation}, m_strOperationOverride == "No Override");
        Show({kDiDisableSvfCheck}, false);
        Enable({kDiIRLength, kDiImportIRLength}, false);
        Enable({kDiDataFile, kDiBrowseDataFile}, true);
        Enable({kDiTckFrequency, kDiSvfVendor}, false);
        Enable({kDiIOState, kDiReinitialize}, true);
        m_nDataFileKind = 0;
    }
}

// --- The device selection -------------------------------------------------

void DeviceInfoModel::NarvLists()
{
    // Leaves the selection to the caller; ApplySelectedAccess ends by selecting the first entry.
    ResetList(kDiOperation);
    AddItem(kDiOperation, "Program");
    AddItem(kDiOperation, "Read and Save");
}

// Replaces the device through the selection dialog. Until a pick comes back nothing is changed, so
// cancelling keeps the current device with all its settings. After that the old device's options,
// files and vectors are dropped before the new name is put, because the name handler keeps any
// member that is not empty.
void DeviceInfoModel::OnSelectDevice()
{
    if (!m_context.g_pDeviceList)
        return;
    // The selection dialog works on a reduced copy. Only names come back from it, and the device
    // is looked up again below in the application's own database, so nothing refers to the copy
    // once it is released.
    const std::unique_ptr<DeviceList> copy = DatabaseWithoutHiddenFamilies();
    DevicePick preset{m_strFamily, m_strDeviceName, m_strPackage, m_strPON};
    const std::optional<DevicePick> pick = m_requests.SelectDevice(*copy, preset);
    if (!pick)
        return;
    m_ioVectorStream.clear();
    m_ioVectorBits = 0;
    m_ioMaskStream.clear();
    m_ioMaskBits = 0;
    m_strAccessMode.clear();
    m_strIOState.clear();
    m_pFlashDevice.reset();
    m_pMDROption.reset();
    m_pUSFOption.reset();
    m_pSecurityOption.reset();
    // These picks end the dialog with the same result as Cancel, but with the new device, family
    // and package already in the members for the owner to read. The rest of the method still runs.
    if (pick->device == "JTAG-ISC" || pick->family == "IEEE 1532" || IsFlashProgrammerName(pick->device.c_str())) {
        m_strDeviceName = pick->device;
        m_strFamily = pick->family;
        m_strPackage = pick->package;
        endResult = 2;
    }
    m_strBypassInstr.clear();
    m_strUsercode.clear();
    Enable({kDiIRLength, kDiImportIRLength}, false);
    Enable({kDiDataFile}, true);
    m_strReadBackFile.clear();
    m_strMaskFile.clear();
    SetText(kDiReadBackFile, "");
    SetText(kDiMaskFile, "");
    Enable({kDiBrowseDataFile, kDiBrowseIOVector, kDiIOVectorFile}, true);
    SetText(kDiIOVectorFile, "");
    Enable({kDiBsdlFile}, true);
    SetText(kDiBsdlFile, "");
    Enable({kDiOperation}, m_strOperationOverride == "No Override");
    Enable({kDiIOState}, true);
    SelectItem(kDiIOState, 0);
    m_nDataFileKind = 0;

    // Assigned before PutText because the name handler runs inside it and fills the package and
    // PON from the first package when they are empty.
    m_strFamily = pick->family;
    m_strPackage = pick->package;
    m_strPON = pick->pon;
    m_strDeviceName = pick->device;
    PutText(kDiDeviceName, pick->device);

    FamilyList* family = Family(m_strFamily);
    // The failures from here on only report and return. The picked names stay in the members and
    // the name handler has already run, so the fields show the pick without the access mode and
    // operation set further down.
    if (!family) {
        BoxAndLog("Device Family is not valid.\r\n");
        return;
    }
    DeviceInfo* device = family->GetDeviceWithCodeName(m_strDeviceName.c_str());
    if (!device) {
        BoxAndLog("Device is not valid.\r\n");
        return;
    }
    device->RestoreDeviceBackupValue();
    m_nIRLength = device->GetIRLength();
    m_strVendor = deviceinfo::Str(device->GetVendor());
    m_strComm = deviceinfo::Str(device->GetComm());
    // The count is tested before the lookup, and a device without packages ends in the same
    // message as a package name the device does not have.
    const Package* package = device->GetDevicePackage()->GetPackageCount() > 0
                                 ? device->GetDevicePackage()->GetPackage(m_strPackage.c_str())
                                 : nullptr;
    if (device->GetDevicePackage()->GetPackageCount() == 0 || !package) {
        BoxAndLog("Device Package is not valid.\r\n");
        return;
    }
    m_strFullName = deviceinfo::Str(package->GetPON());
    // Comes after PutText on purpose: the name handler has already built an access mode and
    // operation list, and this call adjusts them by the first operation of the family and the
    // cable in use.
    ApplySelectedAccess(*device, family);

    m_strPackage = pick->package;
    SetText(kDiPackage, m_strPackage);
    m_strPON = pick->pon;
    SetText(kDiFullName, m_strPON);
    SetIRLengthText(static_cast<unsigned>(m_nIRLength));
    Enable({kDiTckFrequency, kDiSvfVendor}, false);
    Show({kDiDisableSvfCheck}, false);

    const std::initializer_list<int> vector = {kDiIOState,    kDiEditIOVector,   kDiBsdlFile,
                                               kDiIOVectorFile, kDiBrowseIOVector, kDiBrowseBsdl};
    if (m_strDeviceName == "JTAG-SVF") {
        m_nDataFileKind = 1;
        Enable({kDiOperation}, true);
        Show({kDiDisableSvfCheck}, true);
        Enable({kDiTckFrequency, kDiSvfVendor}, true);
        Enable(vector, false);
        SelectItem(kDiOperation, 1);
        m_strSvfProcessor = "SVF Processor";
    } else if (m_strDeviceName == "JTAG-STAPL") {
        m_nDataFileKind = 2;
        Enable({kDiDataFile, kDiOperation, kDiBrowseDataFile}, true);
        Enable({kDiIRLength, kDiImportIRLength}, false);
        Enable(vector, false);
        // Set with SetText, so the data file handler does not run for a field that is merely being
        // emptied.
        SetText(kDiDataFile, "");
        m_strReadBackFile.clear();
        m_strMaskFile.clear();
        SetText(kDiReadBackFile, "");
        SetText(kDiMaskFile, "");
        ResetList(kDiOperation);
        // "Bypass" is the only choice while no file is given. The file's own actions are added by
        // FillStaplActions, which OnInitDialog calls once a data file is known.
        AddItem(kDiOperation, "Bypass");
        SelectItem(kDiOperation, 0);
    } else if (IsPseudoPair(m_strDeviceName, m_strFamily)) {
        Enable({kDiDataFile, kDiOperation, kDiBrowseDataFile}, false);
        Enable({kDiIRLength, kDiImportIRLength}, true);
        Enable(vector, false);
        SetText(kDiDataFile, "");
        m_strReadBackFile.clear();
        m_strMaskFile.clear();
        SetText(kDiReadBackFile, "");
        SetText(kDiMaskFile, "");
    }
}

// The access mode and operation list of a device just selected, by the
// database's access text and the family's first operation.
void DeviceInfoModel::ApplySelectedAccess(DeviceInfo& device, FamilyList* family)
{
    const std::string access = deviceinfo::Str(device.GetAccess());
    const bool hasOperation = family && family->GetOperationCount() > 0;
    // Empty when the family has no operations, or when its first one has no text; choose then
    // gives its fallback mode.
    const std::string first = hasOperation ? deviceinfo::Str(family->GetOperation(0)) : "";
    const bool narv = m_strCableType == "NARV Serial";
    struct Choice {
        const char* part;
        const char* mode;
    };
    // The first operation's first part decides; the last choice takes the rest.
    const auto choose = [&](std::initializer_list<Choice> choices, const char* otherwise) -> std::string {
        // The choices are tried in the order written and the first match wins. With access
        // "JTAG/BURST/SERIAL", a first operation that mentions "Fast" but neither "Serial" nor
        // "JTAG Burst" gives "BURST"; one that mentions none of them gives "JTAG".
        for (const Choice& c : choices)
            if (!first.empty() && Has(first, c.part))
                return c.mode;
        return otherwise;
    };
    const auto run = [&](const std::string& mode) {
        m_strAccessMode = mode;
        // The mode is stored as "Serial", but its operation list is known as "SERIAL", so the name
        // is translated for the fill only.
        FillOperationsOf(mode == "Serial" ? "SERIAL" : mode);
    };
    const auto show = [&] { Show({kDiAccessGroup, kDiAccessMode}, true); };
    if (access == "JTAG/CPU") {
        show();
        if (hasOperation)
            run(choose({{"XEE", "X-EE"}, {"SRAM", "SRAM"}, {"XSRAM", "X-SRAM"}, {"PCM", "CPU"}}, "EE"));
    } else if (access == "JTAG/SERIAL") {
        show();
        // The mode is set before the cases are told apart, so it also holds for the NARV Serial
        // cable and for a family without operations. The branches below with the same line depend
        // on it in the same way.
        m_strAccessMode = "JTAG";
        if (narv) {
            NarvLists();
        } else if (hasOperation) {
            ResetList(kDiOperation);
            for (int i = 0; i < family->GetOperationCount(); ++i) {
                const std::string op = deviceinfo::Str(family->GetOperation(i));
                // The device starts in JTAG mode, so operations for the serial and SPI modes are
                // kept out of the list.
                if (!op.empty() && !Has(op, "Serial") && !Has(op, "SPI"))
                    AddItem(kDiOperation, op);
            }
        }
    } else if (access == "JTAG/BYTEWIDE") {
        show();
        if (hasOperation)
            run(choose({{"Intelligent", "Adaptive"}, {"Byte-wide", "Byte-wide"}}, "JTAG"));
    } else if (access == "JTAG/BURST/SERIAL") {
        show();
        m_strAccessMode = "JTAG";
        if (narv)
            NarvLists();
        else if (hasOperation)
            run(choose({{"Serial", "Serial"}, {"JTAG Burst", "BURST"}, {"Fast", "BURST"}}, "JTAG"));
    } else if (access == "JTAG/XSRAM/BURST/SERIAL") {
        show();
        m_strAccessMode = "JTAG";
        if (narv)
            NarvLists();
        else if (hasOperation)
            run(choose({{"Serial", "Serial"}, {"XSRAM", "X-SRAM"}, {"JTAG Burst", "BURST"}, {"Fast", "BURST"}},
                       "JTAG"));
    } else if (access == "JTAG/XSRAM/SERIAL") {
        show();
        m_strAccessMode = "JTAG";
        if (narv)
            NarvLists();
        else if (hasOperation)
            run(choose({{"Serial", "Serial"}, {"XSRAM", "X-SRAM"}}, "JTAG"));
    } else if (access == "JTAG/XSRAM") {
        show();
        m_strAccessMode = "JTAG";
        if (hasOperation)
            run(choose({{"XSRAM", "X-SRAM"}}, "JTAG"));
    } else if (access == "FLASH/XFLASH/SRAM/XSRAM") {
        show();
        m_strAccessMode = "FLASH";
        if (narv)
            NarvLists();
        else if (hasOperation)
            run(choose({{"XFLASH", "XFLASH"}, {"SRAM", "SRAM"}, {"XSRAM", "X-SRAM"}}, "FLASH"));
    } else if (access == "JTAG/ATDI/FLASH/XFLASH/SRAM") {
        show();
        m_strAccessMode = "JTAG";
        if (hasOperation)
            run(choose({{"ATDI", "ATDI"}, {"XFLASH", "XFLASH"}, {"FLASH", "FLASH"}, {"SRAM", "SRAM"}, {"XSRAM", "X-SRAM"}},
                       "JTAG"));
    } else if (access == "JTAG/ATDI") {
        show();
        m_strAccessMode = "JTAG";
        if (narv)
            NarvLists();
        else if (hasOperation)
            run(choose({{"ATDI", "ATDI"}}, "JTAG"));
    } else {
        // For the remaining access texts the group is hidden for this one family; for others its
        // visibility stays as the name handler left it.
        if (m_strFamily == "Kordex4000")
            Show({kDiAccessGroup, kDiAccessMode}, false);
        ResetList(kDiOperation);
        if (m_strFamily == "Custom") {
            AddItem(kDiOperation, "Bypass");
        } else {
            for (int i = 0; family && i < family->GetOperationCount(); ++i) {
                const std::string op = deviceinfo::Str(family->GetOperation(i));
                // A device with plain JTAG access cannot be reached by ATDI, so those operations
                // are left out along with empty names.
                if (op.empty() || (access == "JTAG" && Has(op, "ATDI")))
                    continue;
                AddItem(kDiOperation, op);
            }
        }
    }
    // Every branch ends here. If the list is empty, SelectItem clears the shown operation instead
    // of leaving that of the previous device.
    SelectItem(kDiOperation, 0);
}

} // namespace dialogs
