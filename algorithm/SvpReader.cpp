/*
 * Turns an SVF_Plus XML file into a script tree, a data set, pins and operation lists, or in write
 * mode leaves the writing of a file to an SvpComposer. InitSVPFile comes first, then Read or
 * Write, and the getters answer from what was read. Reading is recursive: ReadLevel takes an item
 * from Scan and passes its element's number down as the context that decides what may stand
 * inside. Parameters and instruction codes become constant declarations in the tree that takes the
 * script, while row values go to the data set. The first error ends it with a negative code.
 */
#include "algorithm/SvpReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "algorithm/SvpComposer.h"
#include "base/BString.h"
#include "base/Blanks.h"

namespace {

using bkit::Trim;

constexpr const char* kDtdName = "SVF_Plus.dtd";

// Pairs an element name as it stands in the XML with the number the reader switches on.
struct Tag {
    const char* name;
    uint32_t number;
};

// An element missing from this table gets no number and counts as unknown. A new integer parameter
// needs an entry here and a case in IsIntegerParameter; with the entry alone, ProcessChildElement
// refuses it under Parameter as misplaced.
constexpr Tag kTags[] = {
    {"SVF_Plus", SvpReader::kSVF_Plus}, {"Header", SvpReader::kHeader}, {"Device", SvpReader::kDevice},
    {"Chain", SvpReader::kChain}, {"Setup", SvpReader::kSetup}, {"StackSize", SvpReader::kStackSize},
    {"Interface", SvpReader::kInterface}, {"Parameter", SvpReader::kParameter},
    {"Instruction_Length", SvpReader::kInstruction_Length}, {"Row_Width", SvpReader::kRow_Width},
    {"Address_Length", SvpReader::kAddress_Length}, {"ID_Length", SvpReader::kID_Length},
    {"Usercode_Length", SvpReader::kUsercode_Length}, {"Address", SvpReader::kAddress},
    {"BSCAN_Length", SvpReader::kBSCAN_Length}, {"Bscan", SvpReader::kBscan}, {"PWP", SvpReader::kPWP},
    {"PWE", SvpReader::kPWE}, {"PWV", SvpReader::kPWV}, {"Instruction", SvpReader::kInstruction},
    {"Data", SvpReader::kData}, {"DataField", SvpReader::kDataField}, {"FieldBlock", SvpReader::kFieldBlock},
    {"Operation_List", SvpReader::kOperation_List}, {"Arch_Length", SvpReader::kArch_Length},
    {"TotalFuse", SvpReader::kTotalFuse}, {"Script", SvpReader::kScript}, {"Arch_Row", SvpReader::kArch_Row},
    {"BscanMask", SvpReader::kBscanMask}, {"SkipRow", SvpReader::kSkipRow}, {"Debug", SvpReader::kDebug},
    {"MDRDelay", SvpReader::kMDRDelay}, {"MDRQorEN", SvpReader::kMDRQorEN}, {"KeyLock", SvpReader::kKeyLock},
    {"MDRTRST", SvpReader::kMDRTRST}, {"Real_Row_Width", SvpReader::kReal_Row_Width},
    {"Temp_Row_Count", SvpReader::kTemp_Row_Count}, {"Temp_UFM_Count", SvpReader::kTemp_UFM_Count},
};

// Selects the parameters whose value attribute becomes a "const int32" declaration. The element's
// own name becomes the constant's name, so script statements can refer to it by that name.
bool IsIntegerParameter(uint32_t tag)
{
    switch (tag) {
    case SvpReader::kInstruction_Length:
    case SvpReader::kRow_Width:
    case SvpReader::kAddress_Length:
    case SvpReader::kID_Length:
    case SvpReader::kUsercode_Length:
    case SvpReader::kBSCAN_Length:
    case SvpReader::kArch_Length:
    case SvpReader::kTotalFuse:
    case SvpReader::kArch_Row:
    case SvpReader::kSkipRow:
    case SvpReader::kDebug:
    case SvpReader::kMDRDelay:
    case SvpReader::kMDRQorEN:
    case SvpReader::kKeyLock:
    case SvpReader::kMDRTRST:
    case SvpReader::kReal_Row_Width:
    case SvpReader::kTemp_Row_Count:
    case SvpReader::kTemp_UFM_Count:
        return true;
    default:
        return false;
    }
}

// The three parameters kept as "const float"; ProcessParameter takes that branch for whatever is
// not an integer parameter, so its caller has to ask both tests first.
bool IsRealParameter(uint32_t tag)
{
    return tag == SvpReader::kPWP || tag == SvpReader::kPWE || tag == SvpReader::kPWV;
}

std::string Quote(const char* text)
{
    // A null text gives a pair of empty quotes, so a missing attribute can go straight into an
    // error message.
    return std::string("\"") + (text != nullptr ? text : "") + "\"";
}

// A decimal integer with an optional sign (blanks around it allowed).
bool ParseInteger(const char* text, long long min, long long max, long long& value)
{
    if (text == nullptr)
        return false;
    const std::string_view s = Trim(text);
    if (s.empty())
        return false;
    // from_chars stops at the first character it cannot use, and the comparison with the end of
    // the text turns that into a refusal: "12x" fails although 12 was read. A minus sign is taken,
    // a plus sign is not. The value may already be overwritten when the range test fails, so
    // callers use it only after true.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && value >= min && value <= max;
}

bool IsMode(const char* mode, const char* a, const char* b)
{
    // The comparison is exact, so only the two given spellings match; "Write" is not "write" or
    // "WRITE".
    return mode != nullptr && (std::strcmp(mode, a) == 0 || std::strcmp(mode, b) == 0);
}

} // namespace

// ------------------------------------------------------------ operation lists

const SvpReader::OperationList::Operation* SvpReader::OperationList::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // Names are compared exactly, and with two operations of one name the first declared is found.
    for (const Operation& op : operations)
        if (op.name == name)
            return &op;
    return nullptr;
}

// ------------------------------------------------------------ set-up

SvpReader::SvpReader()
{
    EnableSkipInvalidElement();
}

SvpReader::~SvpReader() = default;

void SvpReader::ResetProducts()
{
    // Puts back the state of a reader that has read nothing. The stack size returns to 32, the
    // value that stays in force when a file has no StackSize or a blank one.
    m_headerChain = false;
    m_headerDevices.clear();
    m_interface.Initialize();
    m_tree.reset();
    m_data.reset();
    m_operationLists.clear();
    m_stackSize = 32;
    m_reported = false;
}

// The part both InitSVPFile forms share. It tells the caller through writeMode whether a composer
// is wanted, and maps every negative result of Initialize to kErrInit, so the finer code is not
// passed on.
int SvpReader::InitWalker(const char* file, const char* directory, const char* mode, bool& writeMode)
{
    // Products of an earlier file never mix with those of this one.
    ResetProducts();
    m_writeError.clear();
    EnableSkipInvalidElement();
    writeMode = IsMode(mode, "write", "WRITE");
    const int rc = Initialize(file, directory, mode);
    return rc < 0 ? kErrInit : rc;
}

int SvpReader::InitSVPFile(DeviceInfo* device, const char* file, const char* directory, const char* mode)
{
    bool writeMode = false;
    const int rc = InitWalker(file, directory, mode, writeMode);
    // For any mode but write the work ends here: the file is open for Read and no composer is
    // made.
    if (rc < 0 || !writeMode)
        return rc;
    m_composer = std::make_unique<SvpComposer>();
    // The composer has to know that it only composes before it is initialised, so this call stands
    // ahead of InitSvpComposer.
    if (m_composeOnly)
        m_composer->ComposeOnly();
    if (!m_composer->InitSvpComposer(device, directory, file)) {
        // The cause is copied before the composer is destroyed, since it is the composer that
        // holds it. Dropping the composer makes a later Write fail with kErrNoComposer instead of
        // working with a half-prepared one.
        m_writeError = m_composer->GetWriteError();
        m_composer.reset();
        return kErrInit;
    }
    return rc;
}

// Works as the short form does, but also hands the composer the header and trailer settings,
// protocol, boundary-scan data, bypass streams and options. They are passed on as they come;
// nothing here tests them for null or for range.
int SvpReader::InitSVPFile(DeviceInfo* device, const char* file, const char* directory, const char* mode,
                           int hdrLength, const char* hdrPattern, int hirLength, const char* hirPattern,
                           int tdrLength, const char* tdrPattern, int tirLength, const char* tirPattern,
                           const char* protocol, const char* bscanData, const char* ioState,
                           jtagShiftBitStream* bypassInstruction, jtagShiftBitStream* bypassData,
                           const char* bscanMask, const char* dynamicText, MDROption* mdr,
                           SecurityOption* security)
{
    bool writeMode = false;
    const int rc = InitWalker(file, directory, mode, writeMode);
    if (rc < 0 || !writeMode)
        return rc;
    m_composer = std::make_unique<SvpComposer>();
    if (m_composeOnly)
        m_composer->ComposeOnly();
    if (!m_composer->InitSvpComposer(device, directory, file, hdrLength, hdrPattern, hirLength, hirPattern,
                                     tdrLength, tdrPattern, tirLength, tirPattern, protocol, bscanData, ioState,
                                     bypassInstruction, bypassData, bscanMask, dynamicText, mdr, security, 1)) {
        m_writeError = m_composer->GetWriteError();
        m_composer.reset();
        return kErrInit;
    }
    return rc;
}

int SvpReader::OnInitialize()
{
    // Loads the messages for this reader's error group, which ProcessException names whenever a
    // code is reported. Positive results are flattened to 0, so the caller sees just success or a
    // negative code.
    const int rc = m_ErrorHandler.GetErrorList(static_cast<int>(kErrorGroup));
    return rc < 0 ? rc : 0;
}

int SvpReader::OnSetStartTag()
{
    // Gives the node its number before ReadLevel looks at it; the switches below work on that
    // number and not on the name. A name outside kTags yields kErrUnknownElement.
    return AssignTagEnumValue(m_pStartTag) < 0 ? kErrUnknownElement : 0;
}

int SvpReader::OnSetEndTag()
{
    return AssignTagEnumValue(m_pEndTag) < 0 ? kErrUnknownElement : 0;
}

int SvpReader::AssignTagEnumValue(XMLNode* node)
{
    // Stores the number in the node as well as returning it. The search is linear and
    // case-sensitive, so "header" is not "Header".
    if (node == nullptr)
        return -1;
    for (const Tag& t : kTags) {
        if (std::strcmp(node->GetNodeName(), t.name) == 0) {
            node->SetNodeEnumValue(t.number);
            return static_cast<int>(t.number);
        }
    }
    return -1;
}

// Sends one message, led by the file name, and returns the code it was given, so that a failing
// step can be written as "return Report(...)". It also sets m_reported, which ReadLevel uses to
// avoid a second message for the same failure.
int SvpReader::Report(int code, const std::string& detail)
{
    ProcessException(code, kErrorGroup, (m_strXMLFilename + ": " + detail).c_str());
    m_reported = true;
    return code;
}

// ------------------------------------------------------------ writing

SvpMarkedComposition SvpReader::TakeMarkedComposition()
{
    // The exchange leaves an empty composition behind, so a second call returns an empty one, as
    // does a call without a composer.
    return m_composer ? std::exchange(m_composer->m_marked, {}) : SvpMarkedComposition{};
}

std::string SvpReader::TakeComposed(bool& holdsKey)
{
    // The key question is asked before the text is taken out of the composer, so the answer
    // belongs to the text returned. Without a composer the flag is false and the text empty.
    holdsKey = m_composer && m_composer->HoldsKey();
    return m_composer ? m_composer->TakeComposed() : std::string();
}

// A null template name leaves the composer's template as it is. kErrNoComposer covers both a
// missing composer and a template that SetFileTemplate turns down; kErrCompose means that the
// writing itself failed.
int SvpReader::Write(const char* templateFile)
{
    const std::string name = templateFile != nullptr ? templateFile : "";
    int code = 0;
    if (!m_composer || (templateFile != nullptr && !m_composer->SetFileTemplate(templateFile)))
        code = kErrNoComposer;
    else if (!m_composer->Write())
        code = kErrCompose;
    if (m_composer)
        m_writeError = m_composer->GetWriteError();
    if (code < 0)
        ProcessException(code, kErrorGroup, name.c_str());
    return code;
}

// ------------------------------------------------------------ reading

int SvpReader::Read()
{
    m_reported = false;
    // The DTD is looked for under one fixed name in the default directory, whatever the input file
    // is called. It is set before the prolog is scanned, and a negative result of either step
    // stops the reading before any element is handled.
    const std::string dtd = std::string(GetDefaultDir()) + "/" + kDtdName;
    int rc = SetDTD(dtd.c_str());
    if (rc >= 0)
        rc = ScanProlog();
    if (rc < 0) {
        ProcessException(rc, kErrorGroup, m_strXMLFilename.c_str());
        return rc;
    }
    try {
        // Context 0 stands for the place above the root element. Rows and script text can be
        // large, so running out of memory anywhere below is turned into an ordinary error code
        // here instead of leaving Read as an exception.
        rc = ReadLevel(0);
    } catch (const std::bad_alloc&) {
        rc = Report(kErrDataRow, "no memory to hold what the file holds");
    }
    return rc < 0 ? rc : 0;
}

std::string SvpReader::Content() const
{
    std::string text;
    // Joins the pieces of the current item's text into one string. The callers use it while they
    // handle the tag, before Scan moves on to the next item.
    bkit::AppendChain(m_pContent, text);
    return text;
}

// Reads the items under one element (context: its number; 0 above the root)
// up to its end tag. 0 when the element is complete, else the first
// negative code.
int SvpReader::ReadLevel(uint32_t context)
{
    while (true) {
        const int r = Scan();
        // A result of 2 asks for the item to be passed over. A start tag has content and an end
        // tag that must be skipped with it, while an empty tag is already complete.
        if (r == 2) {
            if (XMLNode* start = GetStartTag()) {
                if (const int skip = Skip(start); skip < 0)
                    return Report(skip, "an unknown element could not be passed over");
                continue;
            }
            if (GetEmptyTag() != nullptr)
                continue;
            return Report(kErrSkip, "the reader was asked to skip an item that is no element");
        }
        if (r < 0)
            return m_reported ? r : Report(r, "the file does not read to its end");
        if (r == 1)
            continue;
        // Just the first element met at the top is tested, since a complete root ends this level.
        // An empty root tag is judged in the same way as a start tag.
        if (context == 0 && (GetStartTag() != nullptr || GetEmptyTag() != nullptr)) {
            const XMLNode* root = GetStartTag() != nullptr ? GetStartTag() : GetEmptyTag();
            if (root->GetNodeEnumValue() != kSVF_Plus)
                return Report(kErrPlacement, "the root element " + Quote(root->GetNodeName()) + " is not SVF_Plus");
        }
        if (XMLNode* start = GetStartTag()) {
            // The result becomes the context of the children. For an element that opens no context
            // of its own it is the present one: the level opened for a Bscan inside Parameter
            // still runs with kParameter and ends at the end tag of Bscan.
            const int n = ProcessStartTag(start, context);
            if (n < 0)
                return n;
            if (const int child = ReadLevel(static_cast<uint32_t>(n)); child < 0)
                return child;
            if (context == 0)
                return 0;   // the root element is complete
            continue;
        }
        // An end tag closes the level whatever its name; nothing here compares it with the start
        // tag.
        if (GetEndTag() != nullptr)
            return 0;
        if (XMLNode* empty = GetEmptyTag()) {
            // An empty element is handled like a start tag, but it has no children and no end tag,
            // so no level is opened. Recursing here would consume the parent's end tag.
            if (const int n = ProcessStartTag(empty, context); n < 0)
                return n;
            if (context == 0)
                return 0;
            continue;
        }
        // Whatever is no tag is taken for a CDATA section; ProcessCDSect reports an error if there
        // is none.
        if (const int cd = ProcessCDSect(context); cd < 0)
            return cd;
    }
}

// The context for the element's children, or a negative code.
int SvpReader::ProcessStartTag(XMLNode* node, uint32_t context)
{
    if (node == nullptr)
        return Report(kErrNoTag, "the reader holds no element to read");
    const int c = static_cast<int>(context);
    // The elements named in this switch are accepted wherever they stand. The others go to
    // ProcessChildElement, where the enclosing element decides.
    switch (node->GetNodeEnumValue()) {
    case kSVF_Plus:
        return static_cast<int>(kSVF_Plus);
    case kHeader:
        // A later Header replaces what an earlier one declared.
        m_headerChain = false;
        m_headerDevices.clear();
        return static_cast<int>(kHeader);
    case kSetup:
        return static_cast<int>(kSetup);
    case kParameter:
        // Parameters start the tree and the data set afresh.
        m_tree = std::make_unique<SVPFileStructure>();
        m_data = std::make_unique<SvpData>();
        return static_cast<int>(kParameter);
    case kData:
        // Data fields join the rows that Parameter already stored, such as Address or Bscan; a new
        // set is made only when no Parameter came before.
        if (!m_data)
            m_data = std::make_unique<SvpData>();
        return static_cast<int>(kData);
    case kScript:
        // The script stands in a CDATA section; text beside it would be lost.
        if (!Trim(Content()).empty())
            return Report(kErrMalformedValue, "the script is not in a CDATA section");
        return static_cast<int>(kScript);
    case kOperation_List: {
        // The list is added before it is parsed, so a declaration that fails leaves a list with
        // the operations read up to then. The reference stays valid because nothing else is added
        // to the vector during the parse.
        m_operationLists.emplace_back();
        OperationList& list = m_operationLists.back();
        if (const char* label = node->GetNodeAttributeValue("label"))
            list.label = label;
        const std::string content = Content();
        if (Trim(content).empty())
            return Report(kErrPlacement, "an Operation_List declares no operation");
        const int rc = ProcessOperationListDecl(content, list);
        return rc < 0 ? rc : c;
    }
    default:
        break;
    }
    const int rc = ProcessChildElement(node, context);
    // A positive result, which only DataField gives, opens a new context; 0 keeps the present one
    // for the children.
    return rc < 0 ? rc : (rc > 0 ? rc : c);
}

// The elements whose meaning depends on the element they stand in: 0 when
// done, a positive context for the children, or a negative code.
int SvpReader::ProcessChildElement(XMLNode* node, uint32_t context)
{
    const uint32_t tag = node->GetNodeEnumValue();
    const std::string misplaced =
        "the element " + Quote(node->GetNodeName()) + " has no place where it stands";
    switch (context) {
    case kHeader:
        // A Device without a name still gets an entry, an empty string, so the number of entries
        // equals the number of Device elements. Other known elements under Header are passed over
        // without an error.
        if (tag == kDevice)
            m_headerDevices.emplace_back(node->GetNodeAttributeValue("name") ? node->GetNodeAttributeValue("name")
                                                                             : "");
        else if (tag == kChain)
            m_headerChain = true;
        return 0;
    case kSetup:
        if (tag == kStackSize) {
            const std::string content = Content();
            if (Trim(content).empty())
                return 0;   // the stack size stays as it was
            long long v = 0;
            // The number must fit 16 bits, since it is stored as int16_t: 32767 is taken and 32768
            // is refused.
            if (!ParseInteger(content.c_str(), std::numeric_limits<int16_t>::min(),
                              std::numeric_limits<int16_t>::max(), v))
                return Report(kErrMalformedValue, "the StackSize " + Quote(content.c_str()) +
                                                      " is not a decimal number of 16 bits");
            m_stackSize = static_cast<int16_t>(v);
            return 0;
        }
        if (tag == kInterface) {
            // Clearing first means that a second Interface element replaces the protocol and pins
            // of the first instead of adding to them.
            m_interface.Initialize();
            m_interface.SetProtocol(node->GetNodeAttributeValue("protocol"));
            return ProcessInterfaceDecl(Content());
        }
        return Report(kErrPlacement, misplaced);
    case kParameter:
        if (IsIntegerParameter(tag) || IsRealParameter(tag))
            return ProcessParameter(node, tag);
        if (tag == kAddress || tag == kBscan || tag == kBscanMask)
            return ProcessDataRow(node);
        if (tag == kInstruction)
            return ProcessInstructionDecl(Content());
        return Report(kErrPlacement, misplaced);
    case kData:
        if (tag == kDataField) {
            // m_data cannot be null here, because ProcessStartTag creates it before it returns the
            // context kData. The field is added before its name is checked, so a nameless one
            // stays in the set when reading ends with the error.
            SVFDataField* field = m_data->AddDataField();
            if (field == nullptr)
                return Report(kErrDataRow, "no data field can be added");
            const char* name = node->GetNodeAttributeValue("name");
            if (name == nullptr || *name == '\0')
                return Report(kErrMalformedValue, "a DataField has no name");
            field->SetFieldName(name);
            return static_cast<int>(kDataField);
        }
        return Report(kErrPlacement, misplaced);
    case kDataField:
        if (tag == kFieldBlock)
            return ProcessFieldBlock(node);
        return Report(kErrPlacement, misplaced);
    default:
        return 0;   // accepted; its children are read in the same context
    }
}

int SvpReader::ProcessCDSect(uint32_t context)
{
    if (m_pCDSect == nullptr)
        return Report(kErrNoCDATA, "the reader holds no CDATA section");
    if (context != kScript)
        return Report(kErrMisplacedCDATA, "a CDATA section stands outside a Script");
    // A script may come without any Parameter element, and then the tree starts here. Otherwise
    // its statements follow the constants already declared.
    if (!m_tree)
        m_tree = std::make_unique<SVPFileStructure>();
    std::string script;
    // Each section is parsed on its own, so a statement or clause cannot begin in one CDATA
    // section and end in the next.
    bkit::AppendChain(m_pCDSect, script);
    return ProcessScriptListDecl(script);
}

int SvpReader::AddDeclaration(const std::string& declaration)
{
    // A null from the tree means that it did not take the declaration. Parameters and instruction
    // codes both pass through here.
    if (!m_tree || m_tree->AddNewInstruction(declaration.c_str()) == nullptr)
        return Report(kErrParameter, "the declaration " + Quote(declaration.c_str()) + " is refused");
    return 0;
}

int SvpReader::ProcessParameter(XMLNode* node, uint32_t tag)
{
    const char* value = node->GetNodeAttributeValue("value");
    const std::string name = node->GetNodeName();
    if (IsIntegerParameter(tag)) {
        long long v = 0;
        if (!ParseInteger(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v))
            return Report(kErrMalformedValue, "the value " + Quote(value) + " of " + name +
                                                  " is not a decimal number of 32 bits");
        // The number is written anew from its parsed value, so " 008 " for Row_Width gives "const
        // int32 Row_Width = 8;".
        return AddDeclaration("const int32 " + name + " = " + std::to_string(v) + ";");
    }
    float f = 0;
    const std::string_view text = value != nullptr ? Trim(value) : std::string_view();
    // Neither from_chars nor to_chars depends on the locale, so the decimal sign is a point on
    // every system. "inf" and "nan" parse as floats, which is why isfinite is tested as well.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), f);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(f))
        return Report(kErrMalformedValue, "the value " + Quote(value) + " of " + name + " is not a number");
    char buffer[64];
    // Written with six decimals and no exponent: "1e-3" becomes "0.001000", and digits beyond the
    // sixth are rounded away. The largest finite float takes 47 characters with its sign, which
    // the buffer holds.
    const auto [out, err] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(f),
                                          std::chars_format::fixed, 6);
    if (err != std::errc())
        return Report(kErrMalformedValue, "the value " + Quote(value) + " of " + name + " is too large");
    return AddDeclaration("const float " + name + " = " + std::string(buffer, out) + ";");
}

// One row value: blanks, "0x", then exactly the row's hexadecimal digits
// (one per four bits of the width; blanks between them are ignored). The
// first byte takes the leftmost digits, alone when the count is odd.
int SvpReader::ParseRowValue(std::string_view value, int width, BByteBuffer* row, const std::string& where)
{
    std::size_t i = 0;
    while (i < value.size() && IsWhiteSpace(value[i]))
        ++i;
    // The prefix is required with a small "x" and no blank inside it. An empty value fails here
    // too.
    if (value.substr(i, 2) != "0x")
        return Report(kErrHexPrefix, where + ": the value does not begin with \"0x\"");
    std::string digits;
    for (i += 2; i < value.size(); ++i) {
        if (IsWhiteSpace(value[i]))
            continue;
        if (!BObject::IsHexDigit(value[i]))
            return Report(kErrMalformedValue, where + ": " + Quote(std::string(1, value[i]).c_str()) +
                                                  " is no hexadecimal digit");
        digits.push_back(value[i]);
    }
    // Rounded up to whole digits: 10 bits take (10 + 3) / 4 = 3 digits. The count must match
    // exactly, so neither missing nor surplus leading zeros are accepted, and no byte is written
    // before the count is known to be right.
    const std::size_t expected = (static_cast<std::size_t>(width) + 3) / 4;
    if (digits.size() != expected)
        return Report(kErrMalformedValue, where + ": the value has " + std::to_string(digits.size()) +
                                              " hexadecimal digits; a row of " + std::to_string(width) +
                                              " bits takes " + std::to_string(expected));
    std::size_t k = 0;
    // With "0x3FF" the first byte is 0x03 from the lone digit and the second 0xFF. Without this
    // step the pairs would shift by one digit, and the last one would reach past the end.
    if (digits.size() % 2 != 0) {
        row->WriteData(static_cast<unsigned char>(util_HexAnsi2Hex(digits[0])));
        k = 1;
    }
    for (; k < digits.size(); k += 2)
        row->WriteData(static_cast<unsigned char>(util_HexAnsi2Hex(digits[k]) * 16 + util_HexAnsi2Hex(digits[k + 1])));
    return 0;
}

int SvpReader::ProcessDataRow(XMLNode* node)
{
    const std::string name = node->GetNodeName();
    long long width = 0;
    const char* length = node->GetNodeAttributeValue("length");
    // The upper bound leaves room for 7 more, so rounding the width up to whole bytes still fits a
    // 32-bit int.
    if (!ParseInteger(length, 1, std::numeric_limits<int32_t>::max() - 7, width))
        return Report(kErrMalformedValue, "the length " + Quote(length) + " of " + name +
                                              " is not a decimal number of 1 or more");
    const std::string content = Content();
    if (content.empty())
        return Report(kErrDataRow, "the element " + name + " holds no value");
    // Each such element becomes a data field of its own, named after the element, with a single
    // row.
    SVFDataField* field = m_data ? m_data->AddDataField() : nullptr;
    if (field == nullptr)
        return Report(kErrDataRow, "no data field can be added for " + name);
    field->SetFieldName(name.c_str());
    BByteBuffer* row = field->AddRow(static_cast<int>(width));
    if (row == nullptr)
        return Report(kErrDataRow, "no row can be added for " + name);
    return ParseRowValue(content, static_cast<int>(width), row, name);
}

int SvpReader::ProcessFieldBlock(XMLNode* node)
{
    // The block goes to the field added last, which is the DataField now being read. Several
    // blocks therefore extend the same field, each with its own row_width.
    SVFDataField* field = m_data ? m_data->GetDataField(m_data->GetDataFieldCount() - 1) : nullptr;
    if (field == nullptr)
        return Report(kErrDataRow, "a FieldBlock has no data field to go to");
    const std::string fieldName = Quote(field->GetFieldName());
    long long width = 0;
    const char* widthText = node->GetNodeAttributeValue("row_width");
    if (!ParseInteger(widthText, 1, std::numeric_limits<int32_t>::max() - 7, width))
        return Report(kErrMalformedValue, "the row_width " + Quote(widthText) + " of a block of data field " +
                                              fieldName + " is not a decimal number of 1 or more");
    const std::string content = Content();
    if (content.empty())
        return Report(kErrDataRow, "a block of data field " + fieldName + " holds no row");
    std::size_t start = 0;
    while (true) {
        // Commas separate the rows: "0x01,0x02" gives two. A comma at the end leaves an empty
        // value, which ParseRowValue refuses for its missing prefix.
        const std::size_t comma = content.find(',', start);
        const std::string_view value =
            std::string_view(content).substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        BByteBuffer* row = field->AddRow(static_cast<int>(width));
        if (row == nullptr)
            return Report(kErrDataRow, "no row can be added to data field " + fieldName);
        // The row is already added, so the count is its number starting from 1, and the message
        // points at the row as a person would count it.
        const std::string where = "row " + std::to_string(field->GetRowCount()) + " of data field " + fieldName;
        if (const int rc = ParseRowValue(value, static_cast<int>(width), row, where); rc < 0)
            return rc;
        if (comma == std::string::npos)
            return 0;
        start = comma + 1;
    }
}

// "name = value;" pieces; each value hexadecimal ("0x" optional), kept as an
// integer constant of 32 bits.
int SvpReader::ProcessInstructionDecl(std::string_view content)
{
    std::string_view rest = Trim(content);
    if (rest.empty())
        return Report(kErrInstructionDecl, "an Instruction element declares nothing");
    while (!rest.empty()) {
        const std::size_t semi = rest.find(';');
        // The piece keeps its ";", so that the error message shows the declaration as it was
        // written.
        const std::string_view piece = Trim(rest.substr(0, semi == std::string_view::npos ? rest.size() : semi + 1));
        rest = semi == std::string_view::npos ? std::string_view() : Trim(rest.substr(semi + 1));
        const std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos || semi == std::string_view::npos)
            return Report(kErrInstructionDecl, "the instruction declaration " +
                                                   Quote(std::string(piece).c_str()) + " is not name = value;");
        const std::string name(Trim(piece.substr(0, eq)));
        // The length leaves out the "=" and the closing ";". For "A = 0x3A;" the size is 9 and "="
        // stands at 2, so 5 characters from position 3 are taken and trimmed to "0x3A", giving 58.
        std::string_view value = Trim(piece.substr(eq + 1, piece.size() - eq - 2));
        // A bare "0x" keeps its prefix and is then refused, because the parse stops at the "x".
        if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'))
            value.remove_prefix(2);
        uint32_t number = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number, 16);
        if (name.empty() || value.empty() || ec != std::errc() || end != value.data() + value.size())
            return Report(kErrMalformedValue, "the instruction declaration " + Quote(std::string(piece).c_str()) +
                                                  " has no name or no hexadecimal value of 32 bits");
        const std::string declaration =
            "const int32 " + name + " = " + std::to_string(static_cast<int32_t>(number)) + ";";
        if (const int rc = AddDeclaration(declaration); rc < 0)
            return rc;
    }
    return 0;
}

int SvpReader::ProcessInterfaceDecl(std::string_view content)
{
    std::string_view rest = Trim(content);
    // Empty content is accepted and leaves the interface without pins. Each declaration is handed
    // over with its ";".
    while (!rest.empty()) {
        const std::size_t semi = rest.find(';');
        if (semi == std::string_view::npos)
            return Report(kErrMalformedValue, "the pin declaration " + Quote(std::string(rest).c_str()) +
                                                  " does not end with \";\"");
        const std::string declaration(Trim(rest.substr(0, semi + 1)));
        m_interface.AddPin(declaration.c_str());
        rest = Trim(rest.substr(semi + 1));
    }
    return 0;
}

// "name" = { function [type] ! comment, ... }; for each operation.
int SvpReader::ProcessOperationListDecl(std::string_view content, OperationList& list)
{
    std::string_view rest = Trim(content);
    while (!rest.empty()) {
        // The cut at ";" comes before everything else, so neither a name nor a comment may contain
        // one. In the same way a comma inside a comment would start a new function.
        const std::size_t semi = rest.find(';');
        const std::string_view declaration =
            Trim(rest.substr(0, semi == std::string_view::npos ? rest.size() : semi + 1));
        rest = semi == std::string_view::npos ? std::string_view() : Trim(rest.substr(semi + 1));
        const std::string quoted = Quote(std::string(declaration).c_str());
        const std::size_t eq = declaration.find('=');
        if (eq == std::string_view::npos || eq == 0)
            return Report(kErrOperationDecl, "the operation declaration " + quoted + " has no name before \"=\"");
        const std::string_view name = Trim(declaration.substr(0, eq));
        std::string_view entries = Trim(declaration.substr(eq + 1));
        // The size test keeps a single quote character from passing as both the opening and the
        // closing one; the braces below are tested in the same way.
        if (name.size() < 2 || name.front() != '"' || name.back() != '"')
            return Report(kErrOperationDecl, "the operation name in " + quoted + " is not in double quotes");
        if (entries.empty() || entries.back() != ';')
            return Report(kErrOperationDecl, "the operation declaration " + quoted + " does not end with \";\"");
        entries = Trim(entries.substr(0, entries.size() - 1));
        if (entries.size() < 2 || entries.front() != '{' || entries.back() != '}')
            return Report(kErrOperationDecl, "the functions in " + quoted + " are not in braces");
        entries = Trim(entries.substr(1, entries.size() - 2));

        OperationList::Operation op;
        op.name = std::string(Trim(name.substr(1, name.size() - 2)));
        while (true) {
            const std::size_t comma = entries.find(',');
            std::string_view entry = Trim(entries.substr(0, comma));
            OperationList::Function fn;
            // The comment is cut off first, so a "[" inside it is not taken for a type. "Init [1]
            // ! first" gives the name "Init", the type "[1]" and the comment "! first"; both marks
            // stay in the stored text.
            if (const std::size_t bang = entry.find('!'); bang != std::string_view::npos) {
                fn.comment = std::string(Trim(entry.substr(bang)));
                entry = entry.substr(0, bang);
            }
            if (const std::size_t bracket = entry.find('['); bracket != std::string_view::npos) {
                fn.type = std::string(Trim(entry.substr(bracket)));
                entry = entry.substr(0, bracket);
            }
            fn.name = std::string(Trim(entry));
            // Runs at least once, so empty braces give one function with an empty name.
            op.functions.push_back(std::move(fn));
            if (comma == std::string_view::npos)
                break;
            entries = entries.substr(comma + 1);
        }
        list.operations.push_back(std::move(op));
    }
    return 0;
}

namespace {

// The characters the script reader gives a meaning to; all others stand as they are.
bool IsScriptMark(char c)
{
    // Has to name every character that the script loop treats specially, as well as the zero that
    // ends it. One left out would be swallowed by the run of plain characters and lose its
    // meaning.
    return c == '/' || c == ';' || c == '{' || c == '}' || c == '\r' || c == '\n' || c == '\0';
}

} // namespace

// The script: statements end with ";", "{" opens a clause whose header is
// the text before it, "}" closes it; "//" comments run to the line end; a
// line end counts as one blank.
int SvpReader::ProcessScriptListDecl(std::string_view script)
{
    // A stack of the open clauses with the tree itself at the bottom; its last entry takes the
    // next statement. The pointers are only borrowed.
    std::vector<SVPFileStructure*> clauses{m_tree.get()};
    std::string pending;
    const auto append = [&pending, limit = m_statementLimit](char c) {
        // The limit counts the text before trimming, so indentation and line ends between two
        // statements count as well. A statement of exactly the limit is still accepted.
        if (pending.size() >= limit)
            return false;
        pending.push_back(c);
        return true;
    };
    const auto tooLong = [this]() {
        return Report(kErrScriptLength, "a statement of the script is " + std::to_string(m_statementLimit + 1) +
                                            " characters long or longer");
    };
    for (std::size_t i = 0; i < script.size() && script[i] != '\0'; ++i) {
        const char c = script[i];
        if (c == '/' && i + 1 < script.size() && script[i + 1] == '/') {
            while (i < script.size() && script[i] != '\n' && script[i] != '\r')
                ++i;
            // For "\r\n" this moves to the second character and the loop's own step passes it. The
            // line end goes with the comment and adds no blank to the statement.
            if (i + 1 < script.size() && script[i] == '\r' && script[i + 1] == '\n')
                ++i;
            continue;
        }
        if (c == '/') {
            // The character after a single slash is taken as it stands.
            if (!append(c) || (i + 1 < script.size() && script[i + 1] != '\0' && !append(script[++i])))
                return tooLong();
            continue;
        }
        switch (c) {
        case ';': {
            if (!append(c))
                return tooLong();
            const std::string statement(Trim(pending));
            pending.clear();
            if (clauses.back()->AddNewInstruction(statement.c_str()) == nullptr)
                return Report(kErrScriptStatement, "the statement " + Quote(statement.c_str()) + " is refused");
            break;
        }
        case '{': {
            // A "{" right after "=" opens the value list of a declaration
            // ("int32 A[2] = {1, 2};"), which runs to its "}".
            if (const std::string_view before = Trim(pending); !before.empty() && before.back() == '=') {
                // With no closing brace the rest of the script goes into the statement, and the
                // check after the loop reports it as unfinished, unless the length limit is met
                // first.
                std::size_t close = script.find('}', i);
                if (close == std::string_view::npos)
                    close = script.size() - 1;
                for (; i <= close; ++i)
                    if (!append(script[i] == '\n' || script[i] == '\r' ? ' ' : script[i]))
                        return tooLong();
                // The copying ends one past the "}", and the outer loop adds one more; without
                // this step the ";" that normally follows would be missed.
                --i;
                break;
            }
            const std::string header(Trim(pending));
            pending.clear();
            // The tree at the bottom counts in the size, so exactly kMaxClauseDepth clauses may be
            // open at once and the next "{" is refused.
            if (static_cast<int>(clauses.size()) > kMaxClauseDepth)
                return Report(kErrScriptStructure, "the script nests braces deeper than " +
                                                       std::to_string(kMaxClauseDepth));
            SVPFileStructure* clause = clauses.back()->AddNewClause(header.c_str());
            if (clause == nullptr)
                return Report(kErrScriptStatement, "a \"{\" of the script has no header before it");
            clauses.push_back(clause);
            break;
        }
        case '}':
            // Only blanks may be left before "}", and they are dropped so that they do not lead
            // the next statement.
            if (!Trim(pending).empty())
                return Report(kErrScriptStructure, "the statement " + Quote(std::string(Trim(pending)).c_str()) +
                                                       " has no \";\" before \"}\"");
            pending.clear();
            if (clauses.size() == 1)
                return Report(kErrScriptStructure, "a \"}\" of the script closes no \"{\"");
            clauses.pop_back();
            break;
        case '\r':
            if (i + 1 < script.size() && script[i + 1] == '\n')
                ++i;
            [[fallthrough]];
        case '\n':
            if (!append(' '))
                return tooLong();
            break;
        default: {
            // A run of plain characters goes in at once.
            std::size_t end = i + 1;
            while (end < script.size() && !IsScriptMark(script[end]))
                ++end;
            // Applies the same bound as append, but to the whole run before any of it is copied.
            if (pending.size() + (end - i) > m_statementLimit)
                return tooLong();
            pending.append(script.substr(i, end - i));
            // Stops one short, because the loop's step moves on to the mark that ended the run.
            i = end - 1;
            break;
        }
        }
    }
    if (!Trim(pending).empty())
        return Report(kErrScriptStructure, "the script ends inside the statement " +
                                               Quote(std::string(Trim(pending)).c_str()));
    // The tree always remains on the stack, so a size above 1 means an open clause.
    if (clauses.size() > 1)
        return Report(kErrScriptStructure, "the script ends before a clause is closed by \"}\"");
    return 0;
}

// ------------------------------------------------------------ getters

const char* SvpReader::GetOperationListLabel(int list) const
{
    // The text belongs to the reader and lasts until the lists change, at the latest with the next
    // InitSVPFile. A list without a label gives an empty string, while null means that there is no
    // such list.
    if (list < 0 || list >= GetOperationListCount())
        return nullptr;
    return m_operationLists[static_cast<std::size_t>(list)].label.c_str();
}

int SvpReader::GetNumberOfOperations(int list) const
{
    // An unknown list counts as empty, so a loop over its operations simply does not run.
    if (list < 0 || list >= GetOperationListCount())
        return 0;
    return static_cast<int>(m_operationLists[static_cast<std::size_t>(list)].operations.size());
}

const char* SvpReader::GetOperationName(int list, int index) const
{
    if (index < 0 || index >= GetNumberOfOperations(list))
        return nullptr;
    return m_operationLists[static_cast<std::size_t>(list)].operations[static_cast<std::size_t>(index)].name.c_str();
}

int SvpReader::GetNumberOfFunctions(int list, const char* operation) const
{
    if (list < 0 || list >= GetOperationListCount())
        return 0;
    const OperationList::Operation* op = m_operationLists[static_cast<std::size_t>(list)].Find(operation);
    return op != nullptr ? static_cast<int>(op->functions.size()) : 0;
}

const SvpReader::OperationList::Function* SvpReader::GetFunction(int list, const char* operation, int index) const
{
    // The count is 0 for an unknown list or operation, so passing this test also proves that Find
    // below returns an operation and not null.
    if (index < 0 || index >= GetNumberOfFunctions(list, operation))
        return nullptr;
    return &m_operationLists[static_cast<std::size_t>(list)].Find(operation)->functions[static_cast<std::size_t>(index)];
}

const char* SvpReader::GetOperationFunction(int list, const char* operation, int index) const
{
    const OperationList::Function* fn = GetFunction(list, operation, index);
    return fn != nullptr ? fn->name.c_str() : nullptr;
}

const char* SvpReader::GetOperationType(int list, const char* operation, int index) const
{
    const OperationList::Function* fn = GetFunction(list, operation, index);
    // Comes with its brackets; empty, not null, when the function was declared without a type.
    return fn != nullptr ? fn->type.c_str() : nullptr;
}

const char* SvpReader::GetOperationComment(int list, const char* operation, int index) const
{
    const OperationList::Function* fn = GetFunction(list, operation, index);
    // Begins with the "!" of the declaration when there is a comment, and is empty otherwise.
    return fn != nullptr ? fn->comment.c_str() : nullptr;
}
