#include "chain/XcfCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "chain/XCFDomTree.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfElements.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "platform/xmlwalker/XmlEscape.h"

using namespace chain;

namespace {

// The catalogue group of chain-file messages.
constexpr unsigned int kGroup = 2;
constexpr const char* kDtdName = "QorXCF.dtd";
// More procedures than any device defines: a count beyond it is a damaged file.
constexpr uint32_t kMaxProcedures = 65536;
// Chain files nest a dozen levels; far deeper nesting is a damaged or hostile
// file, refused before it can exhaust the stack.
constexpr int kMaxDepth = 256;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Leading blanks, an optional sign, decimal digits up to the first other
// character; no digits give 0. The value wraps to 32 bits.
uint32_t ParseDecimal(const char* text)
{
    if (!text)
        return 0;
    while (IsBlank(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + static_cast<uint32_t>(*text - '0');
    return negative ? 0u - value : value;
}

int ParseInt(const char* text) { return static_cast<int>(ParseDecimal(text)); }

// A register length: a decimal number as ParseInt reads it, but one that
// an int cannot hold is refused instead of wrapping onto a small length.
bool ParseLength(const char* text, int& length)
{
    length = 0;
    if (!text)
        return true;
    while (IsBlank(*text))
        ++text;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > int64_t{INT32_MAX} + 1)
            return false;
    }
    value = negative ? -value : value;
    if (value > INT32_MAX)
        return false;
    length = static_cast<int>(value);
    return true;
}

// A position: blanks, an optional plus sign and decimal digits up to the
// first other character, no more than 65535. A text without digits is 0,
// as for every number of the file; a larger or negative one is refused
// rather than folded onto another device's position.
bool ParsePosition(const char* text, uint16_t& pos)
{
    pos = 0;
    if (!text)
        return true;
    while (IsBlank(*text))
        ++text;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10u + static_cast<uint32_t>(*text - '0');
        if (value > 0xFFFFu)
            return false;
    }
    if (negative && value != 0)
        return false;
    pos = static_cast<uint16_t>(value);
    return true;
}

uint16_t ParseDecimal16(const char* text) { return static_cast<uint16_t>(ParseDecimal(text) & 0xFFFFu); }

// Leading blanks, an optional 0x or 0X, hexadecimal digits of either case.
uint32_t ParseHex(const char* text)
{
    if (!text)
        return 0;
    while (IsBlank(*text))
        ++text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text += 2;
    uint32_t value = 0;
    for (;; ++text) {
        const char c = *text;
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        value = (value << 4) | digit;
    }
    return value;
}

// An identification code: blanks, an optional 0x or 0X and one to eight
// significant hexadecimal digits (leading zeros are free), then blanks only.
// A text that holds anything else names no device.
bool ParseIdCode(const char* text, uint32_t& value)
{
    value = 0;
    if (!text)
        return true;
    while (IsBlank(*text))
        ++text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text += 2;
    const char* digits = text;
    while (*text == '0')
        ++text;
    const char* significant = text;
    value = ParseHex(text);
    while ((*text >= '0' && *text <= '9') || (*text >= 'a' && *text <= 'f') || (*text >= 'A' && *text <= 'F'))
        ++text;
    if (text == digits || text - significant > 8)
        return false;
    while (IsBlank(*text))
        ++text;
    return *text == '\0';
}

bool EqualsLower(const char* text, std::string_view word)
{
    if (!text)
        return false;
    std::string_view t(text);
    if (t.size() != word.size())
        return false;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

bool Flag(const XMLNode& node) { return node.GetNodeAttributeEnumValue("value") != 0; }

bool HoldsForbidden(std::string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return platform::IsXmlForbiddenByte(static_cast<unsigned char>(c)); });
}

// The walker hands back the private code points it carries control bytes
// in as those bytes, also when a character reference names them: a chain
// file holds none, as its writer writes none.
bool HoldsForbidden(const XMLNode& node, const char* text)
{
    if (text && HoldsForbidden(text))
        return true;
    for (const auto& [name, value] : node.GetAttributes())
        if (HoldsForbidden(value))
            return true;
    return false;
}

} // namespace

XcfCodec::XcfCodec()
{
    EnableSkipInvalidElement();
    EnableStrictCharacters();
}

XcfCodec::~XcfCodec() = default;

std::unique_ptr<XcfProject> XcfCodec::ReleaseXCF()
{
    return std::move(m_project);
}

int XcfCodec::InitXCFFile(const char* path, const char* directory, const char* mode)
{
    m_output.reset();
    m_outputPath.reset();
    const int rc = InitializeFile(path, directory, mode, [this](const char* file) { return SetOutputFile(file); });
    // The walker refuses a missing name before the codec's messages are
    // loaded. For a chain file to write that is the output that cannot be
    // written, told in the chain file's words in place of the walker's.
    if (rc == kErrArgument && (path == nullptr || *path == '\0') && IsWriteMode()) {
        const auto number = static_cast<unsigned short>(kErrOutput);
        if (LoadErrorList(kGroup) == 0)
            if (ErrorElement* e = m_ErrorHandler.GetErrorElement(number, kGroup); e && e->GetErrorMessage())
                m_ErrorHandler.SetLastErrorOccured(e->GetErrorMessage(), number, kGroup);
        return kErrOutput;
    }
    return rc;
}

int XcfCodec::OnInitialize()
{
    m_project.reset();
    m_ctx.ClearAll();
    return LoadErrorList(kGroup);
}

int XcfCodec::OnSetStartTag()
{
    return TagWithCode(m_pStartTag, ElementCode, kErrUnknownName);
}

int XcfCodec::OnSetEndTag()
{
    return TagWithCode(m_pEndTag, ElementCode, kErrUnknownName);
}

int XcfCodec::Fail(int code, const char* detail)
{
    // The line of the element the read stopped at: every level of the
    // recursion reports the same one.
    return FailAtLine(code, kGroup, detail ? detail : "");
}

int XcfCodec::Read()
{
    // Checked against the suite's own DTD beside the programs, whatever the
    // file's DOCTYPE names.
    const std::string dtd = std::string(GetDefaultDir()) + "/" + kDtdName;
    if (const int rc = SetDTD(dtd.c_str()); rc < 0)
        return rc;
    if (m_domMode) {
        ScanProlog();
        const int rc = ScanDOM();
        if (rc >= 0)
            m_domTree = std::make_unique<XCFDomTree>(static_cast<const BTree*>(GetDOMRoot()));
        return rc;
    }
    int rc = ScanProlog();
    if (rc < 0)
        return rc;
    m_depth = 0;
    do
        rc = ReadXCF(0);
    while (rc == 1);
    if (rc < 0)
        return rc;
    if (!m_project)
        return Fail(kErrNotChainFile, GetXMLFilename());
    return 0;
}

int XcfCodec::ReadXCF(uint32_t context)
{
    const int rc = Scan();
    if (rc == 2) {
        if (XMLNode* start = GetStartTag()) {
            const int skipped = Skip(start);
            return skipped < 0 ? Fail(skipped, GetXMLFilename()) : static_cast<int>(context);
        }
        if (GetEmptyTag())
            return static_cast<int>(context);
        return Fail(kErrInvalidItem, GetXMLFilename());
    }
    if (rc < 0 || rc == 1)
        return rc;

    if (GetStartTag()) {
        if (m_depth >= kMaxDepth)
            return Fail(kErrTooDeep, GetXMLFilename());
        const int children = ProcessStartTag(context);
        int r = children;
        ++m_depth;
        while (r > 0)
            r = ReadXCF(static_cast<uint32_t>(children));
        --m_depth;
        if (r == 0)
            return static_cast<int>(context);
        return Fail(r, GetXMLFilename());
    }
    if (GetEndTag()) {
        ProcessEndTag(context);
        return 0;
    }
    if (GetEmptyTag()) {
        // An empty element never fails the read.
        ProcessStartTag(context);
        return static_cast<int>(context);
    }
    return 1; // a CDATA section: nothing for the codec
}

int XcfCodec::ProcessEndTag(uint32_t context)
{
    if (m_pEndTag && m_pEndTag->GetNodeEnumValue() == kChain && m_project)
        if (XcfChain* chain = m_project->GetLastChain()) {
            chain->SortDeviceList();
            m_placed.chain = nullptr; // the order the marks followed is gone
        }
    return static_cast<int>(context);
}

const char* XcfCodec::ElementText()
{
    if (!m_pContent || m_pContent->GetTotalSize() == 0)
        return nullptr;
    // Gathered in one buffer the codec keeps: no allocation per element.
    m_text.clear();
    bkit::AppendChain(m_pContent, m_text);
    return m_text.c_str();
}

int XcfCodec::ProcessStartTag(uint32_t context)
{
    XMLNode* node = m_pStartTag ? m_pStartTag : m_pEmptyTag;
    if (!node)
        return static_cast<int>(context);
    const uint32_t element = node->GetNodeEnumValue();
    const char* t = ElementText();
    if (HoldsForbidden(*node, t))
        return kErrControlText;

    // Every element needs the project that the root element creates.
    if (!m_project && element != kQorXCF)
        return kErrNotChainFile;

    // The project's own elements stand directly under the root; anywhere else
    // they would make a second chain or replace the project's options.
    const bool projectLevel = context == kProjectLevel;
    switch (element) {
    case kQorXCF:
        if (m_project)
            return kErrSecondRoot;
        m_project = std::make_unique<XcfProject>();
        m_placed.chain = nullptr;
        m_project->SetVersion(node->GetNodeAttributeValue("version"));
        m_ctx.ClearAll();
        return kProjectLevel;
    case kComment:
    case kChain:
    case kProjectOptions:
    case kUSBOptions:
        if (!projectLevel)
            return kErrMisplaced;
        break;
    default:
        return ProcessInContext(context, element, *node, t);
    }
    switch (element) {
    case kComment:
        // Its own context: an element inside the comment belongs nowhere.
        m_project->SetComment(t);
        return static_cast<int>(kComment);
    case kChain:
        return m_project->NewChain() ? static_cast<int>(kChain) : kErrNewChain;
    case kProjectOptions:
        return kProjectOptions;
    default:
        return kUSBOptions;
    }
}

XcfChainDev* XcfCodec::LastChainDevice() const
{
    const XcfChain* chain = m_project ? m_project->GetLastChain() : nullptr;
    return chain ? chain->GetLastDevice() : nullptr;
}

XcfChainDev* XcfCodec::DeviceRecord() const
{
    if (!m_ctx.loader)
        return LastChainDevice();
    if (m_ctx.cpld)
        return m_ctx.cpld;
    if (m_ctx.flash)
        return m_ctx.flash;
    return m_ctx.fpga;
}

bool XcfCodec::PosTaken(const XcfChain& chain, uint16_t pos)
{
    // Counted by index: a chain may hold more devices than its 16-bit count says.
    if (m_placed.chain != &chain || (m_placed.count > 0 && !chain.GetDevice(m_placed.count))) {
        m_placed.chain = &chain;
        m_placed.count = 0;
        m_placed.taken.assign(UINT16_MAX + 1, false);
    }
    for (; chain.GetDevice(m_placed.count + 1); ++m_placed.count)
        m_placed.taken[chain.GetDevice(m_placed.count)->GetPos()] = true;
    return m_placed.taken[pos];
}

bool XcfCodec::IsFlashRecord(const XcfChainDev* record) const
{
    return record && record == static_cast<const XcfChainDev*>(m_ctx.flash);
}

int XcfCodec::ProcessInContext(uint32_t context, uint32_t element, const XMLNode& node, const char* t)
{
    const int same = static_cast<int>(context);

    switch (context) {
    case kChain: {
        XcfChain* chain = m_project->GetLastChain();
        if (element == kDevice) {
            m_ctx.ClearAll();
            return chain && chain->NewDevice() ? static_cast<int>(kDevice) : kErrNewDevice;
        }
        if (element == kComm) {
            if (chain)
                chain->SetComm(t);
            return same;
        }
        return kErrMisplaced;
    }

    case kDevice:
        return ProcessDeviceElement(element, node, t);

    case kBypass: {
        XcfChainDev* record = DeviceRecord();
        XcfDevBypass* bypass = record ? record->GetByPass() : nullptr;
        switch (element) {
        case kInstrLen: {
            int length = 0;
            if (!ParseLength(t, length))
                return kErrBadValue;
            if (bypass)
                bypass->SetInstrLen(length);
            return same;
        }
        case kInstrVal:
            if (bypass && t) {
                std::string bits(t);
                bypass->SetInstr(bits.data());
            }
            return same;
        case kBScanLen: {
            int length = 0;
            if (!ParseLength(t, length))
                return kErrBadValue;
            if (bypass)
                bypass->SetBypassLen(length);
            return same;
        }
        case kBScanVal:
            if (bypass && t) {
                std::string bits(t);
                bypass->SetBypassVal(bits.data());
            }
            return same;
        default:
            return kErrMisplaced;
        }
    }

    case kOption:
    case kMDRMode:
    case kUSFMode:
    case kSECUREMode:
        return ProcessOptionElement(context, element, node, t);

    case kProjectOptions: {
        m_ctx.ClearLoader();
        XcfProjectOption* options = m_project->GetOptions();
        switch (element) {
        case kProgram: options->SetProgramMode(t); return same;
        case kProcess: options->SetProcessType(t); return same;
        case kOperationOverride: options->SetOperationOverride(t); return same;
        case kStartTAP: options->SetStartTAP(t); return same;
        case kEndTAP: options->SetEndTAP(t); return same;
        case kAvoidTLR: options->SetAvoidTLR(Flag(node)); return same;
        case kContinueOnError: options->SetContinueOnError(Flag(node)); return same;
        case kDeGlitch: options->SetDeglitch(Flag(node)); return same;
        case kPinSetting: return options->PinSetUp(t) < 0 ? kErrPinSetting : same;
        case kTCKDelay: options->SetTCKDelay(ParseDecimal16(t)); return same;
        case kDisableCheckBoard: options->SetDisableCheckConfig(Flag(node)); return same;
        case kSequentializeEnableDisable: options->SetSequentialEnableDisable(Flag(node)); return same;
        case kSelectedPos: options->SetDeviceSelectPos(ParseDecimal16(t)); return same;
        case kVerifyUsercode: options->SetVerifyUsercode(Flag(node)); return same;
        case kParityCheck: options->SetParityCheck(Flag(node)); return same;
        default: return kErrMisplaced;
        }
    }

    case kUSBOptions: {
        m_ctx.ClearLoader();
        XcfUSBOption* usb = m_project->GetUSBOptions();
        switch (element) {
        case kPortAdd: usb->SetPortName(t); break;
        case kDONEConnect: usb->SetDONEConnect(Flag(node)); break;
        case kPROGConnect: usb->SetPROGConnect(Flag(node)); break;
        case kINITConnect: usb->SetINITConnect(Flag(node)); break;
        case kUSBID: usb->SetPhysicalPortName(t); break;
        default: break; // other children are passed over
        }
        return same;
    }

    case kActionList: {
        if (element != kAction)
            return kErrMisplaced;
        XcfChainDev* device = LastChainDevice();
        if (!device)
            return kAction;
        IscActionList* list = device->GetActionList() ? device->GetActionList() : device->NewActionList();
        XcfAction* action = list->NewAction();
        if (!action)
            return kAction;
        action->SetActionName(node.GetNodeAttributeValue("name"));
        if (node.GetNodeAttributeEnumValue("selected"))
            list->SetSelectedAction(list->GetActionIndex(action->GetActionName()));
        if (node.GetNodeAttributeEnumValue("proprietary"))
            action->SetActionProprietary();
        return kAction;
    }

    case kAction: {
        if (element != kProcedureList)
            return kErrMisplaced;
        const XcfChainDev* device = LastChainDevice();
        XcfAction* action = device && device->GetActionList() ? device->GetActionList()->GetLastAction() : nullptr;
        const uint32_t count = ParseDecimal(node.GetNodeAttributeValue("number_of_procedures"));
        if (count > kMaxProcedures && static_cast<int32_t>(count) > 0)
            return kErrBadValue;
        if (action)
            action->Initialize(static_cast<int>(count));
        return kProcedureList;
    }

    case kProcedureList: {
        if (element != kProcedure)
            return kErrMisplaced;
        const XcfChainDev* device = LastChainDevice();
        XcfAction* action = device && device->GetActionList() ? device->GetActionList()->GetLastAction() : nullptr;
        if (action) {
            const int i = action->GetProcedureIndex();
            action->SetAutoIncrementIndex();
            action->SetProcedureName(i, node.GetNodeAttributeValue("name"));
            action->SetProcOption(i, static_cast<uint8_t>(ParseHex(node.GetNodeAttributeValue("options")) & 0xFF));
        }
        return same;
    }

    case kAdaptProgOption: {
        XcfChainDev* device = LastChainDevice();
        if (element == kAdaptProgBit) {
            if (device)
                device->SetAdaptProgStatusBit(Flag(node));
            return same;
        }
        if (element == kAdaptProgPin) {
            if (device)
                device->SetAdaptProgStatusPin(Flag(node));
            return same;
        }
        return kErrMisplaced;
    }

    case kCPLDDevice:
    case kFlashDevice:
    case kFPGADevice: {
        // Whatever element stands here counts as the wrapped Device.
        XcfFPGALoader* loader = m_ctx.loader;
        if (!loader)
            return same;
        m_ctx.ClearDevices();
        if (context == kCPLDDevice) {
            m_ctx.cpld = loader->NewCPLDDevice();
        } else if (context == kFlashDevice) {
            if (!m_ctx.flashChain)
                m_ctx.flashChain = loader->NewFlashChain();
            m_ctx.flash = loader->NewFLASHDevice();
        } else {
            m_ctx.fpga = loader->NewFPGADevice();
        }
        return kDevice;
    }

    case kLocalChainList:
        if (element == kLocalDevice && m_ctx.fpga)
            m_ctx.fpga->SetLocalFPGAChain(ParseInt(node.GetNodeAttributeValue("index")),
                                          node.GetNodeAttributeValue("name"),
                                          node.GetNodeAttributeValue("file"));
        return same;

    default:
        // The root and the leaf elements give their children no meaning.
        return same;
    }
}

int XcfCodec::ProcessDeviceElement(uint32_t element, const XMLNode& node, const char* t)
{
    const int same = kDevice;
    if (!m_ctx.loader)
        m_ctx.ClearDevices();
    XcfChainDev* record = DeviceRecord();
    XcfFlashDevice* flash = IsFlashRecord(record) ? m_ctx.flash : nullptr;
    XcfFlashDevice* currentFlash = m_ctx.flash;
    XcfFPGALoader* loader = m_ctx.loader;

    switch (element) {
    case kPos: {
        uint16_t pos = 0;
        if (!ParsePosition(t, pos))
            return kErrBadPos;
        if (!record)
            return same;
        // A chain's devices each have their own place; the devices of a
        // loader are placed in its flash chain instead. Place 0 is where the
        // devices stand that a file gives no Pos, as many as there are; the
        // writer names it for each of them, so they read back the same.
        if (!loader && pos != 0)
            if (const XcfChain* chain = m_project->GetLastChain(); chain && PosTaken(*chain, pos))
                return kErrSamePos;
        record->SetPos(pos);
        return same;
    }
    case kRef: if (record) record->SetRef(t); return same;
    case kVendor:
        if (flash)
            flash->SetVendor(t);
        else if (record)
            record->SetVendor(t);
        return same;
    case kName:
        if (flash)
            flash->SetName(t);
        else if (record)
            record->SetName(t);
        return same;
    case kPON:
        if (flash)
            flash->SetPON(t);
        else if (record)
            record->SetPON(t);
        return same;
    case kFamily:
        if (flash)
            flash->SetFamilyName(t);
        else if (record)
            record->SetFamily(t);
        return same;
    case kFile: if (record) record->SetFile(t); return same;
    case kJedecChecksum: if (record) record->SetJedecChecksum(t); return same;
    case kOperation: if (record) record->SetOperation(t); return same;
    case kPackage: if (record) record->SetPackage(t); return same;
    case kIDCode: {
        uint32_t id = 0;
        if (!ParseIdCode(t, id))
            return kErrBadIDCode;
        if (record)
            record->SetDeviceID(id);
        return same;
    }
    case kFileTime: if (record) record->SetFileTime(t); return same;
    case kMCtrl: if (record) record->SetKestradSetting(node.GetNodeAttributeValue("setting")); return same;
    case kBSDLFilename: if (record) record->SetBSDLFilename(t); return same;
    case kISCDataFile: if (record) record->SetISCDataFilename(t); return same;
    case kISCOutputDataFile: if (record) record->SetISCOutputDataFilename(t); return same;
    case kIDCodeInst: if (record) record->SetDeviceIDInst(ParseHex(t)); return same;
    case kIDCodeMask: if (record) record->SetDeviceIDMask(ParseHex(t)); return same;
    case kUserCodeInst: if (record) record->SetDeviceUsercodeInst(ParseHex(t)); return same;
    case kUserCodeMask: if (record) record->SetDeviceUsercodeMask(ParseHex(t)); return same;
    case kISCDataCRC: if (record) record->SetISCDataFileCRC(ParseHex(t)); return same;
    case kConditionalErase: if (record) record->SetConditionalErase(Flag(node)); return same;
    case kByteShiftCtrl: if (record) record->SetByteShiftControl(Flag(node)); return same;
    case kAdaptProg: if (record) record->SetAdaptiveProgramming(Flag(node)); return same;
    case kTimeOut: if (record) record->SetTimeOutCounter(ParseInt(t)); return same;
    case kReadBackFile: if (record) record->SetReadBackFile(t); return same;
    case kMaskFile: if (record) record->SetMaskFile(t); return same;

    case kBypass:
    case kOption:
    case kMDRMode:
    case kUSFMode:
    case kSECUREMode:
    case kAdaptProgOption:
    case kCPLDDevice:
    case kFlashDevice:
    case kFPGADevice:
        return static_cast<int>(element);
    case kActionList:
        // An action list without actions is still the device's.
        if (XcfChainDev* device = LastChainDevice(); device && !device->GetActionList())
            device->NewActionList();
        return kActionList;

    case kFPGALoader:
        // A new loader replaces any earlier one, and with it every part the
        // read was filling.
        m_ctx.ClearAll();
        if (XcfChainDev* device = LastChainDevice())
            m_ctx.loader = device->NewFPGALoader();
        return same;

    case kAddressBase: if (currentFlash) currentFlash->SetAddressBase(ParseHex(t)); return same;
    case kDataSize: if (currentFlash) currentFlash->SetDataSize(ParseDecimal(t)); return same;
    case kDeviceSize: if (currentFlash) currentFlash->SetDeviceSize(ParseDecimal(t)); return same;
    case kNumberOfDevices: if (currentFlash) currentFlash->SetNumberFlash(ParseDecimal16(t)); return same;
    case kWEConnect: if (currentFlash) currentFlash->SetWEConnect(Flag(node)); return same;
    case kBUSYConnect: if (currentFlash) currentFlash->SetBUSYConnect(Flag(node)); return same;
    case kEndAddress: if (currentFlash) currentFlash->SetEndAddress(ParseHex(t)); return same;
    case kSecure: if (currentFlash) currentFlash->SetSecure(Flag(node)); return same;
    case kAlgTemplate: if (currentFlash) currentFlash->SetAlgTemplate(t); return same;
    case kReInitialize:
        if (currentFlash) {
            currentFlash->SetReinitialize(Flag(node));
            // The flag closes a flash device into the chain once: a second
            // one in the same device only changes the flag, else one device
            // of the file would become two.
            if (XcfFlashChain* chain = m_ctx.flashChain; chain && chain->GetLastDevice() != currentFlash) {
                currentFlash->SetDevicePos(static_cast<uint32_t>(chain->GetDeviceCount()) + 1);
                chain->SetLastDevice(currentFlash);
                m_ctx.flash = chain->GetLastDevice();
            }
        }
        return same;

    case kLocalChainList:
        if (m_ctx.fpga)
            m_ctx.fpga->SetLocalFPGAChain(static_cast<const CLocalFPGAChain*>(nullptr));
        return kLocalChainList;

    case kReErase: if (loader) loader->SetReInitial(Flag(node)); return same;
    case kProcessMode: if (loader) loader->SetTurboMode(t && std::strcmp(t, "TURBO") == 0); return same;
    case kAdaptProgN: if (loader) loader->SetToggleProgN(Flag(node)); return same;

    default:
        return kErrMisplaced;
    }
}

int XcfCodec::ProcessOptionElement(uint32_t context, uint32_t element, const XMLNode& node, const char* t)
{
    const int same = static_cast<int>(context);
    XcfChainDev* record = DeviceRecord();
    XcfDevOption* option = record ? record->GetDeviceOption() : nullptr;

    if (context == kOption) {
        switch (element) {
        case kIOState: if (option) option->SetIOState(t); return same;
        case kIOVector: return same; // accepted, carries nothing
        case kReinitialize: if (option) option->SetReinitialize(Flag(node)); return same;
        case kOverideUES: if (option) option->SetOverrideUES(Flag(node)); return same;
        case kUsercode: if (option) option->SetUSERCODE(t); return same;
        case kAutoIncrement: if (option) option->SetAutoIncrement(ParseInt(t)); return same;
        case kTCKFrequency: if (option) option->SetTCKFrequency(t); return same;
        case kSVFProcessor: if (option) option->SetSVFProcessor(t); return same;
        case kIOVectorData: if (option) option->SetIOVector(t); return same;
        case kIOVectorFile: if (option) option->SetIOVectorFile(t); return same;
        case kBSDLFile: if (option) option->SetBSDLFile(t); return same;
        case kSVFVendor: if (option) option->SetSVFVendor(t); return same;
        case kDebugMode: if (option) option->SetDebugMode(Flag(node)); return same;
        case kPreloadLength: if (option) option->SetPreloadLength(ParseDecimal16(t)); return same;
        case kAccessMode: if (option) option->SetAccessMode(t); return same;
        case kIOVectorMask: if (option) option->SetIOVectorMask(t); return same;
        case kIOLVDSPair: if (option) option->SetIOLVDS(t); return same;
        case kMDRMode: if (option) option->NewMDROption(); return kMDRMode;
        case kUSFMode: if (option) option->NewUSFOption(); return kUSFMode;
        case kSECUREMode: if (option) option->NewSecurityOption(); return kSECUREMode;
        default: return kErrMisplaced;
        }
    }

    if (context == kMDRMode) {
        MDROption* mdr = option ? option->GetMDROption() : nullptr;
        switch (element) {
        case kMDR_BSDLFile: if (mdr) mdr->SetBSDLFile(t); return same;
        case kMDR_PROGRAMN: if (mdr) mdr->SetPROGRAMN(t); return same;
        case kMDR_IOState: if (mdr) mdr->SetMDRIOState(t); return same;
        case kIOProgramVector: if (mdr) mdr->SetIOProgramVector(t); return same;
        case kIOProgramMaskVector: if (mdr) mdr->SetIOProgramMaskVector(t); return same;
        case kIOProgramHighVector: if (mdr) mdr->SetIOProgramHighVector(t); return same;
        case kIOProgramLowVector: if (mdr) mdr->SetIOProgramLowVector(t); return same;
        case kIOProgramDMaskVector: if (mdr) mdr->SetIOProgramDMaskVector(t); return same;
        case kMDR_IOLVDSPair: if (mdr) mdr->SetIOLVDS(t); return same;
        case kMDR_Delay: if (mdr) mdr->SetMDRDelay(ParseInt(t)); return same;
        case kMDR_TRST: if (mdr) mdr->SetMDRTRST(t); return same;
        default: return kErrMisplaced;
        }
    }

    if (context == kUSFMode) {
        USFOption* usf = option ? option->GetUSFOption() : nullptr;
        switch (element) {
        case kUSFFile: if (usf) usf->SetUSFFile(t); return same;
        case kUSFStart: if (usf) usf->SetStartEBR(ParseInt(t)); return same;
        case kUSFEnd: if (usf) usf->SetEndEBR(ParseInt(t)); return same;
        default: return kErrMisplaced;
        }
    }

    SecurityOption* security = option ? option->GetSecurityOption() : nullptr;
    switch (element) {
    case kProtect: if (security) security->SetProtectKeyOption(EqualsLower(t, "no")); return same;
    case kKeyDisplay: if (security) security->SetSecurityKeyDisplay(ParseInt(t)); return same;
    case kKeyLock: if (security) security->SetSecurityLock(EqualsLower(t, "yes")); return same;
    case kBekFile: if (security) security->SetBEKFileName(t); return same;
    case kBekPass: if (security) security->SetBEKFilePassword(EncodeString(t)); return same;
    case kProtectKey:
        if (security && !security->GetProtectKeyOption())
            security->SetProtectKey(t);
        return same;
    case kSecurityKey:
        if (!security)
            return same;
        if (const char* original = node.GetNodeAttributeValue("original")) {
            // The key and the previous key each stand whole.
            security->SetSecurityKey(t);
            security->SetOriginalSecurityKey(original);
        } else if (t && std::strlen(t) == 64) {
            // The older joined form: two keys of 32 characters.
            security->SetSecurityKey(std::string(t, 32).c_str());
            security->SetOriginalSecurityKey(t + 32);
        } else if (t && *t) {
            security->SetSecurityKey(t);
        }
        return same;
    default:
        return kErrMisplaced;
    }
}

void XcfCodec::SetXCF(const XcfProject* project)
{
    m_project = project ? std::make_unique<XcfProject>(project) : nullptr;
}

void XcfCodec::SetXCFDomTree(const XCFDomTree* tree)
{
    m_domTree = tree ? std::make_unique<XCFDomTree>(tree) : nullptr;
}

const char* XcfCodec::EncodeString(const char* text)
{
    // Each of the 32 characters from '$' to 'C' trades places with the one
    // 32 codes above it; 'd' to 'z' and every other byte stay.
    m_encoded = text ? text : "";
    for (char& c : m_encoded) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 36 && u <= 67)
            c = static_cast<char>(u + 32);
        else if (u >= 68 && u <= 99)
            c = static_cast<char>(u - 32);
    }
    return m_encoded.c_str();
}
