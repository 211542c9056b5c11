/*
 * Reads a device database from its XML file into a DeviceList and writes one back. Reading is a
 * recursion over the tags: ReadXDF takes one item from the walker, ProcessStartTag stores it by
 * the context it stands in, and the code it returns becomes the context for the element's content.
 * New records are appended first and then filled through the "last" getters, so file order decides
 * which record an element belongs to. Writing builds the whole text in memory and puts it into an
 * output file that InitXDFFile must have opened before. Both directions share m_db, and reader and
 * writer have to agree on what is left out, what is written empty and which element comes first.
 */
#include "devicedb/XdfCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/BByteBuffer.h"
#include "devicedb/TextLists.h"
#include "devicedb/XdfElements.h"
#include "fusedata/SvpCalc.h"
#include "platform/filewriter/AtomicFile.h"
#include "platform/xmlwalker/XmlEscape.h"

namespace x = devicedb::xdf;
using devicedb::DecimalValue;
using devicedb::HexValue;

namespace {

constexpr const char* kDtdName = "QorXDF.dtd";
// Context codes besides the element codes: 0 the top of the document.
constexpr int kTop = 0;
// What ProcessStartTag gives for an element that is passed over with its content.
constexpr int kIgnore = 1000;
// Far beyond any database file (they nest six deep), and shallow enough that
// a hostile file cannot exhaust the stack of the reader's recursion.
constexpr int kMaxDepth = 256;

bool IsYes(const std::string& text)
{
    // The content arrives trimmed, so "yes" and " Yes " both count; an empty text or any other
    // word means no.
    return devicedb::EqualsNoCase(text, "YES");
}

int32_t Decimal(const std::string& text) { return DecimalValue(text.c_str()); }
// Keeps the low 16 bits instead of refusing a larger number: 65537 gives 1, and -1 gives 65535.
uint32_t Decimal16(const std::string& text) { return static_cast<uint32_t>(DecimalValue(text.c_str())) & 0xFFFFu; }
uint32_t Hex(const std::string& text) { return HexValue(text.c_str()); }

// The containers of a device's register and fuse lists: each is filled
// element by element by ContainerElement.
bool IsDeviceListContainer(int code)
{
    // Used at two points that must agree: DeviceElement opens these elements as a context of their
    // own, and ProcessStartTag sends what is found in such a context to ContainerElement. A new
    // container needs its code here and its children in the chain there.
    switch (code) {
    case x::ControlReg0:
    case x::ControlReg1:
    case x::EBR:
    case x::Persistent_fuse:
    case x::Status_Control:
    case x::Voltage_Control:
    case x::Sync_Ext_Done:
    case x::Multiboot_fuses:
        return true;
    default:
        return false;
    }
}

bool IsModeWrite(const char* mode)
{
    // Just these two spellings count; "Write" or a null mode is taken as reading, and no output
    // file is opened for it.
    return mode && (std::strcmp(mode, "write") == 0 || std::strcmp(mode, "WRITE") == 0);
}

} // namespace

XdfCodec::XdfCodec()
{
    EnableSkipInvalidElement(true);
}

XdfCodec::~XdfCodec() = default;

int XdfCodec::OnInitialize()
{
    // The database of an earlier file goes, since ProcessStartTag takes a held one as the sign
    // that the root has been seen. It also means that a database to be written has to be given to
    // SetXDF after this hook has run.
    m_db.reset();
    const int rc = m_ErrorHandler.GetErrorList(static_cast<int>(kErrorGroup));
    // Results of zero and above are folded into 0; a negative one is passed on as the failure.
    return rc < 0 ? rc : 0;
}

int XdfCodec::InitXDFFile(const char* file, const char* directory, const char* mode)
{
    // An output left from an earlier call goes before anything can fail, so after a failed start
    // Write finds no file and refuses.
    m_out.reset();
    m_outName.clear();
    const int rc = Initialize(file, directory, mode);
    if (IsModeWrite(mode) && (!file || !*file)) {
        // The walker refuses the missing name before it loads our messages.
        m_ErrorHandler.GetErrorList(static_cast<int>(kErrorGroup));
        return Report(kErrOutputFile, nullptr);
    }
    // Reading needs no more than the walker; what follows is for writing alone.
    if (rc < 0 || !IsModeWrite(mode))
        return rc;
    // Kept in a member because Write names the file in its own error message, long after this
    // call.
    m_outName = file;
    auto out = std::make_unique<platform::AtomicFile>();
    if (!out->Open(m_outName)) {
        ProcessException(kErrOutputFile, kErrorGroup, (m_outName + ": " + out->GetError()).c_str());
        return kErrOutputFile;
    }
    // Handed over once the file is open, so a set m_out stands for a successful Open.
    m_out = std::move(out);
    return 0;
}

void XdfCodec::SetXDF(const DeviceList* db)
{
    // Copied before the held one goes: the caller may hand back GetDeviceList().
    std::unique_ptr<DeviceList> copy = db ? std::make_unique<DeviceList>(db) : nullptr;
    // The codec writes its own deep copy: edits the caller makes to the original after this call
    // do not reach the file. Null leaves the codec without a database.
    m_db = std::move(copy);
}

namespace {

// Gives a tag the code of its element: 0, or kErrUnknownElement for an
// element the database files do not have.
int SetElementCode(XMLNode* node)
{
    if (!node)
        return XdfCodec::kErrUnknownElement;
    const int code = x::ElementCode(node->GetNodeName());
    // Code 0 is reserved for "no such element", which is also why kTop can be 0 without being
    // mistaken for an element.
    if (code == 0)
        return XdfCodec::kErrUnknownElement;
    // Stored in the node itself; ProcessStartTag reads the code back from there and never compares
    // names.
    node->SetNodeEnumValue(static_cast<uint32_t>(code));
    return 0;
}

} // namespace

int XdfCodec::OnSetStartTag() { return SetElementCode(GetStartTag()); }

int XdfCodec::OnSetEndTag() { return SetElementCode(GetEndTag()); }

// Hands back the code it was given, so a caller can record an error and fail with it in one
// statement. MaskText uses it without the result, to record a problem and go on. Without a node
// the message names just the file.
int XdfCodec::Report(int code, const XMLNode* node)
{
    std::string where = GetXMLFilename();
    if (node)
        where = std::string("element ") + node->GetNodeName() + " in " + where;
    ProcessException(code, kErrorGroup, where.c_str());
    return code;
}

// The reference points into m_text and is good until the next call. ProcessStartTag calls this
// once per tag and has stored the text before the recursion reaches the next tag, so the buffer
// can be shared by all levels.
const std::string& XdfCodec::ContentText()
{
    // Gathered in one buffer the codec keeps: no allocation per element.
    m_text.clear();
    bkit::AppendChain(GetContent(), m_text);
    const std::string_view trimmed = devicedb::TrimmedView(m_text);
    // The trimmed view points into m_text, so its place is turned into numbers before the text is
    // changed under it.
    const auto from = static_cast<std::size_t>(trimmed.data() - m_text.data());
    const std::size_t length = trimmed.size();
    // The tail goes first, because cutting the front would shift the end position. With "  AB "
    // from is 2 and length is 2: the first erase leaves "  AB", the second "AB". For a text of
    // blanks from equals the size, and both erases together leave it empty.
    m_text.erase(from + length);
    m_text.erase(0, from);
    return m_text;
}

int XdfCodec::Read()
{
    // Checked against the suite's own DTD beside the programs, whatever the
    // file's DOCTYPE names.
    const std::string dtd = std::string(GetDefaultDir()) + "/" + kDtdName;
    // The DTD is set before the prolog is scanned, and a failure of either step ends the read
    // before any element is looked at.
    int rc = SetDTD(dtd.c_str());
    if (rc < 0)
        return rc;
    rc = ScanProlog();
    if (rc < 0)
        return rc;
    m_depth = 0;
    // One call is enough for the whole document: the start tag of the root makes ReadXDF loop
    // until the matching end. The context handed back for the root is kTop, so success comes out
    // as 0.
    return ReadXDF(kTop);
}

// Takes one item from the walker. A negative result is a failure, 0 tells the caller's loop that
// its element has ended, and a positive one is the unchanged context, meaning go on. In a Family
// that holds a Device, the end tag of the Device gives 0 to the inner loop, whose caller then
// returns x::Family, and the outer loop goes on with the next element. This relies on element
// codes being above 0.
int XdfCodec::ReadXDF(int context)
{
    const int rc = Scan();
    if (rc == 2) {
        // An element of no known name: pass over it and all it holds.
        if (XMLNode* start = GetStartTag())
            return Skip(start) < 0 ? Report(kErrNoSkipNode, start) : context;
        // An empty tag has no content and no end tag, so there is nothing to skip.
        if (GetEmptyTag())
            return context;
        return Report(kErrNoSkipNode, nullptr);
    }
    if (rc < 0)
        return rc; // the walker has recorded its own error
    // Nothing to store for this item; the unchanged context keeps the caller's loop going.
    if (rc == 1)
        return context;

    if (XMLNode* start = GetStartTag()) {
        // m_depth counts the elements now open, so with 256 of them open the next start tag is
        // refused before anything of it is stored.
        if (m_depth >= kMaxDepth)
            return Report(kErrTooDeep, start);
        const int inner = ProcessStartTag(context, *start);
        if (inner < 0)
            return inner;
        // An ignored element is passed over in one go, end tag included. Were its end tag left to
        // the loop, it would be taken for the end of the enclosing element, and what follows would
        // be read in the wrong context.
        if (inner == kIgnore) {
            if (Skip(start) < 0)
                return Report(kErrNoSkipNode, start);
            return context;
        }
        int child;
        // Raised and lowered around the loop on failure too, so the count stays matched to the
        // recursion.
        ++m_depth;
        while ((child = ReadXDF(inner)) > 0) {
        }
        --m_depth;
        // The loop ends at 0 or below: 0 is the element's own end tag, after which the enclosing
        // element goes on in its old context.
        return child < 0 ? child : context;
    }
    if (GetEndTag())
        return 0;
    if (XMLNode* empty = GetEmptyTag()) {
        // Stored like a start tag but without a loop, as no end tag will follow. The inner context
        // is dropped: an empty Package element still adds a package, and the next element is again
        // read as part of the device. kIgnore needs no skip here.
        const int inner = ProcessStartTag(context, *empty);
        return inner < 0 ? inner : context;
    }
    return context; // a CDATA section is nothing for the database
}

std::string XdfCodec::MaskText(const std::string& text, const XMLNode& node)
{
    // An empty mask stays empty and is not run through the calculator, so it raises no error
    // either.
    if (text.empty())
        return text;
    SvpCalc calc;
    calc.SetMaxBits(kMaxMaskBits);
    std::string mask;
    // The text becomes the calculator's bit stream of at most kMaxMaskBits bits. A failure is
    // recorded with the element's name, yet reading goes on.
    if (calc.GetBitStream(text.c_str(), mask) < 0) {
        // Kept as written, so that saving the database loses nothing.
        Report(kErrBadMask, &node);
        return text;
    }
    return mask;
}

int XdfCodec::ProcessStartTag(int context, XMLNode& node)
{
    // The order of the tests matters. The root comes first since it creates the database that the
    // later branches use; then Comment and Family, which are taken in any context below the root;
    // then the containers; and last the contexts whose elements have a method of their own.
    const int code = static_cast<int>(node.GetNodeEnumValue());
    const std::string& text = ContentText();

    if (code == x::qorXDF) {
        // A database already held means that the root was seen before in this file.
        if (m_db)
            return Report(kErrSecondRoot, &node);
        m_db = std::make_unique<DeviceList>();
        m_db->SetVersion(node.GetNodeAttributeValue("version"));
        return x::qorXDF;
    }
    // Catches a first element that is not the root, and also an element that follows the root at
    // the top of the document.
    if (context == kTop || !m_db)
        return Report(kErrWrongRoot, &node);
    if (code == x::Comment) {
        m_db->SetComment(text.c_str());
        return context;
    }
    if (code == x::Family) {
        // Appended at once, so that GetLastFamily gives this family to what follows. An absent
        // name attribute reaches SetName as it is, without a check.
        m_db->NewFamily()->SetName(node.GetNodeAttributeValue("name"));
        return x::Family;
    }

    // Must come before the switch below, which would report these contexts as misplaced.
    if (context == x::BScan_Control || context == x::Package || IsDeviceListContainer(context))
        return ContainerElement(context, code, node, text);
    switch (context) {
    case x::qorXDF:
        // Directly below the root anything but Comment and Family is passed over with its content,
        // whereas an unexpected element inside a family or device is an error.
        return kIgnore;
    case x::Family:
        return FamilyElement(code, node, text);
    case x::Device:
        return DeviceElement(code, node, text, context);
    default:
        return Report(kErrMisplaced, &node);
    }
}

int XdfCodec::FamilyElement(int code, XMLNode& node, const std::string& text)
{
    // Never null here: the Family context comes up just after ProcessStartTag has appended a
    // family.
    FamilyList* f = m_db->GetLastFamily();
    const char* t = text.c_str();
    switch (code) {
    case x::Device: {
        DeviceInfo* d = f->NewDevice();
        d->SetName(node.GetNodeAttributeValue("name"));
        // The family name is copied into the device. The writer puts it out once, on the Family
        // element, so each device gets it back this way.
        d->SetFamily(f->GetName());
        return x::Device;
    }
    case x::Operation: f->SetOperationList(t); break;
    case x::BypassInst: f->SetBypassInst(t); break;
    case x::IDInstr: f->SetIDCodeInst(t); break;
    case x::ISCRelease:
        // An absent value attribute keeps the release number as it was; the extension is handed on
        // even when absent.
        if (const char* v = node.GetNodeAttributeValue("value"))
            f->SetISCRelease(static_cast<int>(HexValue(v)));
        f->SetExtension(node.GetNodeAttributeValue("extension"));
        break;
    case x::XFPFile: f->SetXFPFile(t); break;
    // The walker's number for the attribute value decides, with 0 meaning false. The writer leaves
    // the element out for false and puts out TRUE otherwise.
    case x::ReInitialize: f->SetReInitialize(node.GetNodeAttributeEnumValue("value") != 0); break;
    case x::Compliant1532: f->Set1532Compliant(IsYes(text)); break;
    case x::CDRFixed: f->SetCDRFixed(IsYes(text)); break;
    case x::Hidden: f->SetHidden(IsYes(text)); break;
    case x::DebugMode: f->SetDebugMode(node.GetNodeAttributeEnumValue("value") != 0); break;
    case x::FamilyAliasName: f->SetAliasName(t); break;
    case x::FPGALoaderSupport: f->SetFPGALoaderSupport(IsYes(text)); break;
    case x::FPGADeviceFamily: f->SetFPGADevice(IsYes(text)); break;
    case x::CFGPinCount: f->SetCFGPinCount(Decimal(text)); break;
    case x::BitstreamModelTemplate: f->SetBitstreamModelTemplate(t); break;
    // The container stores nothing itself. Its code becomes the context, and ContainerElement
    // fills in the control as the children arrive.
    case x::BScan_Control: return x::BScan_Control;
    case x::Programming_Mode_Control: f->SetListProgrammingModeControl(t); break;
    case x::STAPLSupport: f->SetSTAPLSupport(IsYes(text)); break;
    case x::ICFFile: f->SetICFFile(t); break;
    default: return Report(kErrMisplaced, &node);
    }
    // A plain element gives back the family's own code, so the loop that waits for its end tag
    // runs in the Family context and nothing changes for its neighbours.
    return x::Family;
}

int XdfCodec::DeviceElement(int code, XMLNode& node, const std::string& text, int context)
{
    DeviceInfo* d = m_db->GetLastFamily()->GetLastDevice();
    if (!d) // a Family element opened inside the device
        return Report(kErrMisplaced, &node);
    // Containers open their own context and are not handled by the switch, which would report them
    // as misplaced.
    if (IsDeviceListContainer(code))
        return code;
    const char* t = text.c_str();
    switch (code) {
    case x::Comm: d->SetComm(t); break;
    case x::Vendor: d->SetVendor(t); break;
    // Fields of 16 bits keep the low half of the number without an error, so 65540 pins would be
    // stored as 4.
    case x::Pins: d->SetPin(static_cast<uint16_t>(Decimal(text))); break;
    case x::CodeName: d->SetCodeName(t); break;
    case x::FullName: d->SetPON(t); break;
    case x::AlgoOption: d->SetAlgOptions(t); break;
    case x::Bitmap_Transformation: d->SetBitMapTransformation(static_cast<uint16_t>(Hex(text))); break;
    case x::QorID: d->SetqorDeviceID(Hex(text)); break;
    case x::JtagID:
        d->SetjtagDeviceID(Hex(text));
        // The value as read goes into a backup field as well. The same holds for the ID mask, the
        // row and column widths and the fuse number. The writer puts out the current values, and
        // reading them again sets both fields alike.
        d->SetjtagDeviceIDBackup(Hex(text));
        break;
    case x::IDSize: d->SetIDLength(static_cast<uint16_t>(Decimal(text))); break;
    case x::IRLength: d->SetIRLength(static_cast<uint16_t>(Decimal(text))); break;
    case x::RowWidth:
        d->SetAddressLength(static_cast<uint32_t>(Decimal(text)));
        d->SetBackupAddressLength(static_cast<uint32_t>(Decimal(text)));
        break;
    case x::ColWidth:
        d->SetDataLength(static_cast<uint32_t>(Decimal(text)));
        d->SetBackupDataLength(static_cast<uint32_t>(Decimal(text)));
        break;
    case x::UESPhysicalBits: d->SetPhysicalUESLength(static_cast<uint32_t>(Decimal(text))); break;
    case x::qorUESLogicalBits: d->SetqorLogicalUESLength(static_cast<uint32_t>(Decimal(text))); break;
    case x::jtagUSERCODELogicalBits: d->SetjtagLogicalUESLength(static_cast<uint32_t>(Decimal(text))); break;
    case x::TotalFuses:
        d->SetFuseNumber(static_cast<uint32_t>(Decimal(text)));
        d->SetBackupFuseNumber(static_cast<uint32_t>(Decimal(text)));
        break;
    case x::PWP: d->SetProgramTime(static_cast<uint16_t>(Decimal(text))); break;
    case x::PWE: d->SetEraseTime(static_cast<uint32_t>(Decimal(text))); break;
    case x::PWV: d->SetVerifyTime(static_cast<uint16_t>(Decimal(text))); break;
    // Both masks pass through MaskText with the node, so that a mask that cannot be converted is
    // recorded under its element's name.
    case x::qorUESMask: d->SetqorUESMask(MaskText(text, node).c_str()); break;
    case x::jtagUSERCODEMask: d->SetjtagUESMask(MaskText(text, node).c_str()); break;
    case x::BScan_Length: d->SetBSCANLength(Decimal16(text)); break;
    case x::Package:
        // The package is appended empty as soon as its tag is seen; its children find it through
        // GetLastPackage.
        d->GetDevicePackage()->NewPackage();
        return x::Package;
    case x::IDMask:
        d->SetDeviceIDMask(Hex(text));
        d->SetDeviceIDMaskBackup(Hex(text));
        break;
    case x::AlgoTemplate: d->SetAlgTemplate(t); break;
    case x::ZEVAlgoTemplate: d->SetZEVAlgTemplate(t); break;
    case x::AliasName: d->SetAliasName(t); break;
    case x::IDScanMask: d->SetDeviceIDScanMask(Hex(text)); break;
    case x::ArchLength: d->SetARCHLength(static_cast<uint32_t>(Decimal(text))); break;
    case x::IDInstruction: d->SetIDInstruction(Hex(text)); break;
    case x::InstructionBypass: d->SetInstructionBypass(Hex(text)); break;
    case x::BSDLFile: d->SetBSDLFile(t); break;
    case x::BSDLFileTime: d->SetBSDLFileTime(t); break;
    case x::BypassLength: d->SetBypassLength(static_cast<uint16_t>(Decimal(text))); break;
    case x::BypassValue: d->SetBypassValue(Hex(text)); break;
    case x::InstructionBypassPattern: d->SetInstructionBypassPattern(t); break;
    case x::ReadUSERCODEInst: d->SetUSERCODEIntruction(Hex(text)); break;
    case x::TurboAlgoTemplate:
        d->SetTurboAlgTemplate(node.GetNodeAttributeValue("name"));
        // The index is optional and kept to 8 bits, so "0x1FF" would be stored as 0xFF. Without
        // the attribute the earlier index stays.
        if (const char* v = node.GetNodeAttributeValue("value"))
            d->SetTurboAlgIndex(static_cast<uint8_t>(HexValue(v)));
        break;
    case x::Access: d->SetAccess(t); break;
    case x::QelIO: d->SetQelIOList(t); break;
    case x::Architecture: d->SetArchitecture(t); break;
    case x::ArchRow: d->SetARCHRow(static_cast<uint16_t>(Decimal(text))); break;
    case x::Data_Frames: d->SetDataFrames(Decimal16(text)); break;
    case x::Frame_Bytes: d->SetFrameBytes(Decimal16(text)); break;
    case x::Header_Bytes: d->SetHeaderBytes(Decimal16(text)); break;
    case x::Data_Frame_Header: d->SetDataFrameHeader(Decimal16(text)); break;
    case x::Stop_Bytes: d->SetStopBytes(Decimal16(text)); break;
    case x::UES_Bytes: d->SetUESBytes(Decimal16(text)); break;
    case x::Trailer_Bytes: d->SetTrailerBytes(Decimal16(text)); break;
    case x::End_Bytes: d->SetEndBytes(Decimal16(text)); break;
    case x::Address_range: d->SetlistAddressRange(t); break;
    case x::SoftIP: d->SetSoftIPFile(t); break;
    case x::BitstreamColWidth: d->SetBitstreamColWidth(Decimal(text)); break;
    case x::SEDLength: d->SetSEDLength(static_cast<uint16_t>(Decimal(text))); break;
    case x::EBRFile: d->SetEBRFile(t); break;
    case x::DisableDeviceSTAPLSupport: d->SetDisableDeviceSTAPLSupport(IsYes(text)); break;
    case x::EColumn: d->SetELength(static_cast<uint32_t>(Decimal(text))); break;
    case x::EAddress: d->SetERow(static_cast<uint16_t>(Decimal(text))); break;
    // An element known by its code but not expected in a device stops the read, in contrast to one
    // of an unknown name, which ReadXDF skips.
    default: return Report(kErrMisplaced, &node);
    }
    return context;
}

int XdfCodec::ContainerElement(int context, int code, XMLNode& node, const std::string& text)
{
    FamilyList* f = m_db->GetLastFamily();
    const char* t = text.c_str();
    if (context == x::BScan_Control) {
        if (code == x::BScan_Operation) {
            f->SetListBScanControl(t);
        } else if (code == x::BScan_Default_Value) {
            // The value belongs to the control its container opened, the
            // last one, so that a family of several controls reads back whole.
            std::vector<CBScanControl> list = f->GetListBScanControl();
            // A default value that comes before any operation list has no control to go to and is
            // dropped. The writer therefore puts the operations first.
            if (!list.empty()) {
                list.back().DefaultValue = Decimal(text);
                f->SetListBScanControl(std::move(list));
            }
        } else {
            // Other elements of this container are passed over with their content; the other
            // containers report them as errors.
            return kIgnore;
        }
        return context;
    }

    DeviceInfo* d = f->GetLastDevice();
    // A Family element opened inside a device leaves no device to fill.
    if (!d)
        return Report(kErrMisplaced, &node);
    if (context == x::Package) {
        Package* p = d->GetDevicePackage()->GetLastPackage();
        if (!p)
            return Report(kErrMisplaced, &node);
        switch (code) {
        case x::Type: p->SetType(t); break;
        case x::PON:
            // The number goes in twice. The backup is the text that is marked for the indexes and
            // that GetEntityName works from, so it has to be set here although the file holds the
            // number once.
            p->SetPON(t);
            p->SetBackupPON(t);
            break;
        case x::JDFFile: p->SetJDF(t); break;
        case x::INIFile: p->SetINI(t); break;
        case x::MCtrl: p->SetKestradSetting(node.GetNodeAttributeValue("setting")); break;
        // An adapter without one of the two attributes is left out, since AddAdapter refuses a
        // null text. Its result is not tested, and reading goes on.
        case x::Adapter: p->AddAdapter(node.GetNodeAttributeValue("vendor"), node.GetNodeAttributeValue("adapter_name")); break;
        case x::AliasPON: p->SetAliasPON(t); break;
        default: return Report(kErrMisplaced, &node);
        }
        return context;
    }

    // Each (context, element) pair that a device container may hold.
    const auto in = [&](int ctx, int element) { return context == ctx && code == element; };
    // The container is tested along with the element, so an element is taken just where it
    // belongs: Address counts in ControlReg1, but inside EBR it falls through to the error at the
    // end of the chain.
    if (in(x::ControlReg0, x::Frequency)) d->SetListControlReg0Frequency(t);
    else if (in(x::ControlReg0, x::Master_Clock_Frequency)) d->SetListControlReg0MasterClock(t);
    else if (in(x::ControlReg0, x::Clock_divider)) d->SetListControlReg0ClockDivider(t);
    else if (in(x::ControlReg1, x::BitName)) d->SetListControlReg1BitName(t);
    else if (in(x::ControlReg1, x::Address)) d->SetListControlReg1Address(t);
    else if (in(x::ControlReg1, x::Column)) d->SetListControlReg1Column(t);
    else if (in(x::EBR, x::EBRBitName)) d->SetListControlEBRBitName(t);
    else if (in(x::EBR, x::EBRAddress)) d->SetListControlEBRAddress(t);
    else if (in(x::EBR, x::EBRColumn)) d->SetListControlEBRColumn(t);
    else if (in(x::EBR, x::EBRName)) d->SetListControlEBRName(t);
    else if (in(x::Persistent_fuse, x::Persistent_fuse_Address)) d->SetListPersistent_fuseAddress(t);
    else if (in(x::Persistent_fuse, x::Persistent_fuse_Column)) d->SetListPersistent_fuseColumn(t);
    else if (in(x::Status_Control, x::StatusBitName)) d->SetListControlStatusBitName(t);
    else if (in(x::Status_Control, x::StatusControl)) d->SetListControlStatusControl(t);
    else if (in(x::Status_Control, x::StatusIndex)) d->SetListControlStatusIndex(t);
    else if (in(x::Voltage_Control, x::VCCCore)) d->SetControlVoltageVCCCore(t);
    else if (in(x::Voltage_Control, x::VCCJ) || in(x::Voltage_Control, x::PinList)) {
        // Like the control of a family: the entry its container opened.
        std::vector<CControlVoltage> list = d->GetControlVoltage();
        // With no entry yet, a VCCJ or PinList has nothing to attach to and is dropped; VCCCore
        // has to come before them. The list is changed as a copy and handed back whole.
        if (!list.empty()) {
            if (code == x::VCCJ)
                list.back().SetVCCJ(t);
            else
                list.back().SetPinList(t);
            d->SetControlVoltage(std::move(list));
        }
    }
    else if (in(x::Sync_Ext_Done, x::Sync_Ext_Done_Address)) d->SetSyncExtDoneAddress(Decimal(text));
    else if (in(x::Sync_Ext_Done, x::Sync_Ext_Done_Column)) d->SetSyncExtDoneColumn(Decimal(text));
    else if (in(x::Multiboot_fuses, x::Multiboot_cfg_Address)) d->SetMultibootCfgAddr(Decimal(text));
    else if (in(x::Multiboot_fuses, x::Multiboot_chip_sel_Column)) d->SetMultibootChipSelColumn(Decimal(text));
    else if (in(x::Multiboot_fuses, x::Multiboot_source_sel_Column)) d->SetMultibootSourceSelColumn(Decimal(text));
    else if (in(x::Multiboot_fuses, x::Multiboot_auto_add_Column)) d->SetMultibootAutoAdd(t);
    else return Report(kErrMisplaced, &node);
    return context;
}

namespace {

// Builds the file text line by line, with the line ends of the suite's files.
class XdfWriter {
public:
    // The complete file text; Write puts it on disk in one go after the last line has been added.
    std::string out;

    void Line(int tabs, std::string_view text)
    {
        // Lines end in CR and LF, written here by hand; the tabs are for the eye and carry no
        // data.
        out.append(static_cast<std::size_t>(tabs), '\t');
        out.append(text);
        out.append("\r\n");
    }

    static std::string Esc(std::string_view text) { return platform::XmlEscape(text); }
    // Brings its own quotes along, so callers must not add any. Esc is for element content, this
    // one for attribute values.
    static std::string Attr(std::string_view text) { return "\"" + platform::XmlEscape(text, true) + "\""; }
    // " key=\"text\"", or nothing for an absent text, which then reads back absent.
    static std::string NameAttr(std::string_view key, const char* text)
    {
        return text ? " " + std::string(key) + "=" + Attr(text) : std::string();
    }

    // A text that is set goes out even when empty, so that it reads back set
    // (callers tell an absent text from an empty one).
    void Text(int tabs, std::string_view name, const char* value)
    {
        // A null pointer writes nothing, an empty text writes an empty element. The overload for
        // std::string cannot tell the two apart and leaves out an empty one.
        if (value)
            Line(tabs, Element(name, Esc(value)));
    }
    void Text(int tabs, std::string_view name, const std::string& value)
    {
        if (!value.empty())
            Line(tabs, Element(name, Esc(value)));
    }
    void Number(int tabs, std::string_view name, int64_t value)
    {
        // Zero is left out, so on reading no setter runs and the field keeps the value of a new
        // record. A number whose zero must be seen in the file has to be written with Line
        // instead.
        if (value != 0)
            Line(tabs, Element(name, std::to_string(value)));
    }
    void HexNumber(int tabs, std::string_view name, uint32_t value, int digits)
    {
        if (value != 0)
            Line(tabs, Element(name, devicedb::HexText(value, digits)));
    }
    void Yes(int tabs, std::string_view name, bool flag)
    {
        if (flag)
            Line(tabs, Element(name, "YES"));
    }

    // Items between ';' as the list parsers read them; an empty item goes
    // out as a blank, since two ';' in a row would end the list.
    static std::string SemicolonList(const std::vector<std::string>& items)
    {
        // With no items the content is empty, without even a ';'. Otherwise a, an empty item and b
        // give ";a; ;b;", and the blank is trimmed to an empty item again by SplitSemicolonList.
        if (items.empty())
            return {};
        std::string list = ";";
        for (const auto& item : items) {
            list += item.empty() ? std::string(" ") : Esc(item);
            list += ';';
        }
        return list;
    }
    void List(int tabs, std::string_view name, const std::vector<std::string>& items)
    {
        // Writes the element even for an empty list, so callers that want it left out test for
        // that themselves.
        Line(tabs, Element(name, SemicolonList(items)));
    }

    // One quoted entry per line, as the quoted-list parsers read them.
    void Quoted(int tabs, std::string_view name, const std::vector<std::string>& items)
    {
        if (items.empty())
            return;
        // The entries stand on lines of their own between the tags. Their quotes go out as
        // entities, which an XML reader turns back into plain quotes, and the line ends and tabs
        // in between lie outside the quotes, where SplitQuotedList ignores them.
        Line(tabs, "<" + std::string(name) + ">");
        // An empty pair of quotes would end the list: an empty entry goes
        // out as a blank, which the reader trims back to an empty entry.
        for (const auto& item : items)
            Line(tabs + 1, "&quot;" + (item.empty() ? std::string(" ") : Esc(item)) + "&quot;");
        Line(tabs, "</" + std::string(name) + ">");
    }

    static std::string Element(std::string_view name, std::string_view content)
    {
        std::string e;
        // Room for both names, the content and the five characters of the two tags' brackets and
        // slash. The content goes in as given, so callers escape it first.
        e.reserve(name.size() * 2 + content.size() + 5);
        e.append("<").append(name).append(">").append(content).append("</").append(name).append(">");
        return e;
    }
};

template <typename Entry, typename Get>
std::vector<std::string> Column(const std::vector<Entry>& list, Get get)
{
    std::vector<std::string> items;
    // One item per entry, in order. The lists drawn from the same records thus have equal length,
    // and position n in each of them speaks of the same record.
    for (const auto& e : list)
        items.push_back(get(e));
    return items;
}

// The range parameters that rebuild an EBR block with the reader's rule.
void WriteEBRBlock(XdfWriter& w, const CControlEBRList& block)
{
    const auto& bits = block.GetBitList();
    if (bits.empty())
        return; // a block without bits cannot be named in the file
    const int32_t colFirst = bits.front().GetColumn();
    std::size_t perPass = 1;
    // Counts how many bits from the start step their column by 8. With columns 0, 8, 16, 0, 8, 16
    // the fourth bit breaks the row, since 24 was expected, and perPass is 3.
    while (perPass < bits.size() && bits[perPass].GetColumn() == colFirst + 8 * static_cast<int32_t>(perPass))
        ++perPass;
    // The range ends at the last column of the final step: three steps from column 0 give 0 + 24 -
    // 1, written as "0 to 23".
    const int32_t colLast = colFirst + 8 * static_cast<int32_t>(perPass) - 1;
    const int32_t addrFirst = bits.front().GetAddress();
    const int32_t addrLast = bits.back().GetAddress();

    w.Line(3, "<EBR>");
    // Holds the number of bits, not a name. Together with the column range it tells how often the
    // range is run through: 6 bits over three steps make two passes.
    w.Line(4, XdfWriter::Element("EBRBitName", std::to_string(bits.size())));
    w.Line(4, XdfWriter::Element("EBRColumn", std::to_string(colFirst) + " to " + std::to_string(colLast)));
    // A block read without an address holds address 0 in every bit; a range
    // written for it would read back as addresses counting up.
    const bool addressed = std::any_of(bits.begin(), bits.end(), [](const CControlEBRBit& b) { return b.GetAddress() != 0; });
    // For two passes at addresses 5 and 6 the first and last bit give "5 to 6".
    if (addressed)
        w.Line(4, XdfWriter::Element("EBRAddress", std::to_string(addrFirst) + " to " + std::to_string(addrLast)));
    w.Line(4, XdfWriter::Element("EBRName", XdfWriter::Esc(block.GetName())));
    w.Line(3, "</EBR>");
}

void WriteDeviceLists(XdfWriter& w, const DeviceInfo& d)
{
    // Records held as one list go out as parallel lists, one per field. The outer element is
    // written just for a list with entries, as List itself would put out empty ones.
    if (const auto& r0 = d.GetlistControlRegZero(); !r0.empty()) {
        w.Line(3, "<ControlReg0>");
        w.List(4, "Frequency", Column(r0, [](const CControlRegZero& e) { return e.GetFrequency(); }));
        w.List(4, "Master_Clock_Frequency", Column(r0, [](const CControlRegZero& e) { return e.GetMasterClockFrequency(); }));
        w.List(4, "Clock_divider", Column(r0, [](const CControlRegZero& e) { return e.GetClockDivider(); }));
        w.Line(3, "</ControlReg0>");
    }
    if (const auto& r1 = d.GetlistControlRegOne(); !r1.empty()) {
        w.Line(3, "<ControlReg1>");
        w.List(4, "BitName", Column(r1, [](const CControlRegOne& e) { return e.GetBitName(); }));
        w.List(4, "Address", Column(r1, [](const CControlRegOne& e) { return std::to_string(e.GetAddress()); }));
        w.List(4, "Column", Column(r1, [](const CControlRegOne& e) { return std::to_string(e.GetColumn()); }));
        w.Line(3, "</ControlReg1>");
    }
    for (const auto& block : d.GetlistControlEBR())
        WriteEBRBlock(w, block);
    if (const auto& pf = d.GetlistPersistent_fuse(); !pf.empty()) {
        w.Line(3, "<Persistent_fuse>");
        w.List(4, "Persistent_fuse_Address", Column(pf, [](const CPersistent_fuse& e) { return std::to_string(e.GetAddress()); }));
        w.List(4, "Persistent_fuse_Column", Column(pf, [](const CPersistent_fuse& e) { return std::to_string(e.GetColumn()); }));
        w.Line(3, "</Persistent_fuse>");
    }
    if (const auto& st = d.GetlistControlStatus(); !st.empty()) {
        w.Line(3, "<Status_Control>");
        w.List(4, "StatusBitName", Column(st, [](const CControlStatus& e) { return e.GetBitName(); }));
        w.List(4, "StatusControl", Column(st, [](const CControlStatus& e) { return e.GetControl(); }));
        w.List(4, "StatusIndex", Column(st, [](const CControlStatus& e) { return std::to_string(e.GetIndex()); }));
        w.Line(3, "</Status_Control>");
    }
    for (const auto& v : d.GetControlVoltage()) {
        w.Line(3, "<Voltage_Control>");
        // Written even when empty, and ahead of the other two, because the reader attaches VCCJ
        // and PinList to the last entry in its list.
        w.Line(4, XdfWriter::Element("VCCCore", XdfWriter::Esc(v.GetVCCCore())));
        w.Text(4, "VCCJ", v.GetVCCJ());
        w.Text(4, "PinList", v.GetPinList());
        w.Line(3, "</Voltage_Control>");
    }
    // One value other than zero is enough to write both, so a zero beside it is seen in the file.
    if (d.GetSyncExtDoneAddress() != 0 || d.GetSyncExtDoneColumn() != 0) {
        w.Line(3, "<Sync_Ext_Done>");
        w.Line(4, XdfWriter::Element("Sync_Ext_Done_Address", std::to_string(d.GetSyncExtDoneAddress())));
        w.Line(4, XdfWriter::Element("Sync_Ext_Done_Column", std::to_string(d.GetSyncExtDoneColumn())));
        w.Line(3, "</Sync_Ext_Done>");
    }
    if (d.GetMultibootCfgAddr() != 0 || d.GetMultibootChipSelColumn() != 0 || d.GetMultibootSourceSelColumn() != 0 ||
        !d.GetMultibootAutoAdd().empty()) {
        w.Line(3, "<Multiboot_fuses>");
        w.Number(4, "Multiboot_cfg_Address", d.GetMultibootCfgAddr());
        w.Number(4, "Multiboot_chip_sel_Column", d.GetMultibootChipSelColumn());
        w.Number(4, "Multiboot_source_sel_Column", d.GetMultibootSourceSelColumn());
        if (!d.GetMultibootAutoAdd().empty()) {
            std::string cols;
            // Joined with ';' between the columns and none at the ends: 3, 5 and 9 give "3;5;9",
            // unlike the form SemicolonList makes.
            for (int c : d.GetMultibootAutoAdd())
                cols += (cols.empty() ? "" : ";") + std::to_string(c);
            w.Line(4, XdfWriter::Element("Multiboot_auto_add_Column", cols));
        }
        w.Line(3, "</Multiboot_fuses>");
    }
}

void WritePackage(XdfWriter& w, const Package& p)
{
    w.Line(3, "<Package>");
    w.Text(4, "Type", p.GetType());
    // The backup number has no element of its own, as the reader sets it from this one. A backup
    // that was changed apart from the number is therefore not kept by a save.
    w.Text(4, "PON", p.GetPON());
    w.Text(4, "AliasPON", p.GetAliasPON());
    w.Text(4, "JDFFile", p.GetJDF());
    w.Text(4, "INIFile", p.GetINI());
    if (p.GetKestradSetting())
        w.Line(4, "<MCtrl setting=" + XdfWriter::Attr(p.GetKestradSetting()) + "/>");
    for (int i = 0; i < p.GetAdapterCount(); ++i) {
        const Adapter* a = p.GetAdapter(i);
        // An unset text goes out as an empty attribute and reads back as an empty text, no longer
        // as an unset one.
        const char* vendor = a->GetVendorName() ? a->GetVendorName() : "";
        const char* name = a->GetAdapterName() ? a->GetAdapterName() : "";
        // Both attributes always: the reader takes no adapter without either.
        w.Line(4, "<Adapter vendor=" + XdfWriter::Attr(vendor) + "\r\n\t\t\t\t\tadapter_name=" + XdfWriter::Attr(name) + "/>");
    }
    w.Line(3, "</Package>");
}

void WriteDevice(XdfWriter& w, const DeviceInfo& d)
{
    w.Line(2, "<Device" + XdfWriter::NameAttr("name", d.GetName()) + ">");
    w.Text(3, "Comm", d.GetComm());
    // After Comm, which sets the option text too.
    if (d.GetAlgOptions() && (!d.GetComm() || std::strcmp(d.GetAlgOptions(), d.GetComm()) != 0))
        w.Text(3, "AlgoOption", d.GetAlgOptions());
    w.Text(3, "Vendor", d.GetVendor());
    w.Text(3, "Access", d.GetAccess());
    w.Text(3, "Architecture", d.GetArchitecture());
    w.Text(3, "CodeName", d.GetCodeName());
    w.Text(3, "AliasName", d.GetAliasName());
    w.Text(3, "FullName", d.GetPON());
    w.Text(3, "BSDLFile", d.GetBSDLFile());
    w.Text(3, "BSDLFileTime", d.GetBSDLFileTime());
    w.Number(3, "BypassLength", d.GetBypassLength());
    // A value of 0 is written too once there is a length, so the pair stays together in the file.
    if (d.GetBypassLength() != 0 || d.GetBypassValue() != 0)
        w.Line(3, XdfWriter::Element("BypassValue", devicedb::HexText(d.GetBypassValue(), 1)));
    w.Number(3, "Pins", d.GetPin());
    w.Text(3, "AlgoTemplate", d.GetAlgTemplate());
    w.Text(3, "ZEVAlgoTemplate", d.GetZEVAlgTemplate());
    // Written when either part is there; the index goes out even as 0, the name attribute just
    // when it is set.
    if (d.GetTurboAlgTemplate() || d.GetTurboAlgIndex() != 0)
        w.Line(3, "<TurboAlgoTemplate" + XdfWriter::NameAttr("name", d.GetTurboAlgTemplate()) + "\tvalue=\"" +
                      devicedb::HexText(d.GetTurboAlgIndex(), 1) + "\"/>");
    w.Text(3, "InstructionBypassPattern", d.GetInstructionBypassPattern());
    w.HexNumber(3, "InstructionBypass", d.GetInstructionBypass(), 8);
    w.HexNumber(3, "IDInstruction", d.GetIDInstruction(), 8);
    w.HexNumber(3, "Bitmap_Transformation", d.GetBitMapTransformation(), 2);
    w.HexNumber(3, "QorID", d.GetqorDeviceID(), 2);
    w.HexNumber(3, "JtagID", d.GetjtagDeviceID(), 8);
    w.HexNumber(3, "IDMask", d.GetDeviceIDMask(), 8);
    w.HexNumber(3, "IDScanMask", d.GetDeviceIDScanMask(), 8);
    w.Number(3, "IDSize", d.GetIDLength());
    w.Number(3, "IRLength", d.GetIRLength());
    w.Number(3, "ColWidth", d.GetDataLength());
    w.Number(3, "RowWidth", d.GetAddressLength());
    w.Number(3, "UESPhysicalBits", d.GetPhysicalUESLength());
    w.Number(3, "jtagUSERCODELogicalBits", d.GetjtagLogicalUESLength());
    w.Number(3, "qorUESLogicalBits", d.GetqorLogicalUESLength());
    // Masks are held with their "0x" prefix and go out as they are held.
    w.Text(3, "qorUESMask", d.GetqorUESMask());
    w.HexNumber(3, "ReadUSERCODEInst", d.GetUSERCODEInstruction(), 8);
    w.Text(3, "jtagUSERCODEMask", d.GetjtagUESMask());
    w.Number(3, "TotalFuses", d.GetFuseNumber());
    w.Number(3, "PWP", d.GetProgramTime());
    w.Number(3, "PWE", d.GetEraseTime());
    w.Number(3, "PWV", d.GetVerifyTime());
    w.Number(3, "BScan_Length", d.GetBSCANLength());
    w.Number(3, "ArchLength", d.GetARCHLength());
    w.Number(3, "ArchRow", d.GetARCHRow());
    w.Number(3, "SEDLength", d.GetSEDLength());
    w.Number(3, "EColumn", d.GetELength());
    w.Number(3, "EAddress", d.GetERow());
    // The raw field: the getter would give the data length in its place.
    if (d.GetBitstreamColWidth() != static_cast<int32_t>(d.GetDataLength()) || d.GetDataLength() == 0)
        w.Number(3, "BitstreamColWidth", d.GetBitstreamColWidth());
    w.Yes(3, "DisableDeviceSTAPLSupport", d.GetDisableDeviceSTAPLSupport());
    w.Number(3, "Data_Frames", d.GetDataFrames());
    w.Number(3, "Frame_Bytes", d.GetFrameBytes());
    w.Number(3, "Header_Bytes", d.GetHeaderBytes());
    w.Number(3, "Data_Frame_Header", d.GetDataFrameHeader());
    w.Number(3, "Stop_Bytes", d.GetStopBytes());
    w.Number(3, "UES_Bytes", d.GetUESBytes());
    w.Number(3, "Trailer_Bytes", d.GetTrailerBytes());
    w.Number(3, "End_Bytes", d.GetEndBytes());
    w.Text(3, "SoftIP", d.GetSoftIPFile());
    w.Text(3, "EBRFile", d.GetEBRFile());
    std::vector<std::string> qelIO;
    // The entries are gathered first because Quoted leaves out the element when there are none.
    for (int i = 0; i < d.GetQelIOCount(); ++i)
        qelIO.push_back(d.GetQelIO(i));
    w.Quoted(3, "QelIO", qelIO);
    if (const auto& ranges = d.GetlistAddressRange(); !ranges.empty()) {
        std::string text = "<Address_range>;";
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            text += ranges[i].empty() ? std::string(" ") : XdfWriter::Esc(ranges[i]);
            text += ';';
            // Breaks the line after every 16 ranges. The break falls behind a ';', so by the rules
            // of SplitSemicolonList it is trimmed off the next item, or, after the last one, is no
            // item for lack of a closing ';'.
            if ((i + 1) % 16 == 0)
                text += "\r\n\t\t\t\t\t";
        }
        w.Line(3, text + "</Address_range>");
    }
    WriteDeviceLists(w, d);
    const PackageList* packages = d.GetDevicePackage();
    // Written by index, so the packages keep their order and a lookup that takes the first match
    // finds the same one after a reload.
    for (int i = 0; i < packages->GetPackageCount(); ++i)
        WritePackage(w, *packages->GetPackage(i));
    w.Line(2, "</Device>");
}

void WriteFamily(XdfWriter& w, const FamilyList& f)
{
    w.Line(1, "<Family" + XdfWriter::NameAttr("name", f.GetName()) + ">");
    // The devices come before the family's own settings. The reader copes with this because the
    // end of a Device brings it back to the Family context, where GetLastFamily still gives this
    // family.
    for (int i = 0; i < f.GetDeviceCount(); ++i)
        WriteDevice(w, *f.GetDevice(i));
    std::vector<std::string> ops;
    for (int i = 0; i < f.GetOperationCount(); ++i)
        ops.push_back(f.GetOperation(i));
    w.Quoted(2, "Operation", ops);
    w.Text(2, "BypassInst", f.GetBypassInst());
    w.Text(2, "IDInstr", f.GetIDCodeInst());
    // An extension alone is enough to write the element; the value then goes out as "0x00".
    if (f.GetISCRelease() != 0 || f.GetExtension()) {
        std::string line = "<ISCRelease value=\"" + devicedb::HexText(static_cast<uint32_t>(f.GetISCRelease()), 2) + "\"";
        if (f.GetExtension())
            line += "\textension=" + XdfWriter::Attr(f.GetExtension());
        w.Line(2, line + "/>");
    }
    w.Text(2, "XFPFile", f.GetXFPFile());
    if (f.IsReInitialize())
        w.Line(2, "<ReInitialize value=\"TRUE\"/>");
    if (f.IsDebugMode())
        w.Line(2, "<DebugMode value=\"TRUE\"/>");
    w.Yes(2, "Compliant1532", f.Is1532Compliant());
    w.Yes(2, "CDRFixed", f.IsCDRFixed());
    w.Yes(2, "Hidden", f.IsHidden());
    w.Yes(2, "FPGALoaderSupport", f.IsFPGALoaderSupport());
    w.Yes(2, "FPGADeviceFamily", f.IsFPGADevice());
    w.Text(2, "FamilyAliasName", f.GetAliasName());
    w.Number(2, "CFGPinCount", f.GetCFGPinCount());
    w.Text(2, "BitstreamModelTemplate", f.GetBitstreamModelTemplate());
    for (const auto& control : f.GetListBScanControl()) {
        w.Line(2, "<BScan_Control>");
        // The operations stand before the default value, which the reader gives to the last
        // control it holds. In the other order the default would go to the control before, or be
        // lost for the first one.
        w.List(3, "BScan_Operation", control.Operations);
        w.Line(3, XdfWriter::Element("BScan_Default_Value", std::to_string(control.DefaultValue)));
        w.Line(2, "</BScan_Control>");
    }
    if (!f.GetListProgrammingModeControl().empty())
        w.List(2, "Programming_Mode_Control", f.GetListProgrammingModeControl());
    w.Yes(2, "STAPLSupport", f.IsSTAPLSupport());
    // The family reads an unset ICF file as an empty one: nothing to keep.
    if (f.GetICFFile() && *f.GetICFFile())
        w.Text(2, "ICFFile", f.GetICFFile());
    w.Line(1, "</Family>");
}

} // namespace

int XdfCodec::Write()
{
    if (!m_db)
        return Report(kErrNothingToWrite, nullptr);
    // The file comes from InitXDFFile in write mode and serves one Write; a second save needs a
    // new InitXDFFile.
    if (!m_out || !m_out->IsOpen())
        return Report(kErrOutputFile, nullptr);

    // The text is complete before the first byte goes out, so the size to compare with is known
    // and one check covers the whole write.
    XdfWriter w;
    w.Line(0, "<?xml version='1.0' encoding='utf-8' ?>");
    w.Line(0, "<!DOCTYPE\t\tqorXDF\tSYSTEM\t\"QorXDF.dtd\" >");
    w.Line(0, "<qorXDF" + XdfWriter::NameAttr("version", m_db->GetVersion()) + ">");
    if (m_db->GetComment())
        w.Line(1, XdfWriter::Element("Comment", XdfWriter::Esc(m_db->GetComment())));
    for (int i = 0; i < m_db->GetFamilyCount(); ++i)
        WriteFamily(w, *m_db->GetFamily(i));
    w.Line(0, "</qorXDF>");

    // Taken out of the member, so the file is closed off at the end of this call however it goes,
    // and m_out is empty for the next one.
    std::unique_ptr<platform::AtomicFile> out = std::move(m_out);
    const bool written = std::fwrite(w.out.data(), 1, w.out.size(), out->Stream()) == w.out.size();
    // A short write skips Commit altogether; a failed Commit ends up in the same branch. Either
    // way the output is discarded and the error names the target file.
    if (!written || !out->Commit()) {
        out->Discard();
        ProcessException(kErrWriteFailed, kErrorGroup, (m_outName + ": " + out->GetError()).c_str());
        return kErrWriteFailed;
    }
    return 0;
}
