/*
 * Turns a JOB file into a JOBProject and back. Reading is a recursive descent: the tag hooks give
 * each element name its code, ReadJOB follows the nesting, and ProcessStartTag stores the values,
 * guided by a context code that tells which element encloses them. For writing, ComposeJOB builds
 * the whole text and Write hands it to an atomic file. Both directions share the held project, and
 * both need InitJOBFile first, since it binds the file and, in write mode, opens the output that
 * Write uses up.
 */
#include "programs/fleet/JobCodec.h"

#include <array>
#include <string_view>

#include "platform/xmlwalker/ElementNames.h"
#include "platform/xmlwalker/XmlEscape.h"
#include "programs/fleet/JOBProject.h"

namespace {

// The catalogue group of the job file texts.
constexpr unsigned int kGroup = 9;
constexpr const char* kDtdName = "QorJOB.dtd";

using Names = platform::ElementNames;
constexpr std::array<Names::Entry, 17> kElements = {{
    {"qorJOB", JobCodec::kQorJOB},
    {"Comment", JobCodec::kComment},
    {"Chain", JobCodec::kChain},
    {"Board", JobCodec::kBoard},
    {"ProcessCounter", JobCodec::kProcessCounter},
    {"SerialMode", JobCodec::kSerialMode},
    {"LotNumber", JobCodec::kLotNumber},
    {"Pos", JobCodec::kPos},
    {"Ref", JobCodec::kRef},
    {"File", JobCodec::kFile},
    {"FileTime", JobCodec::kFileTime},
    {"Active", JobCodec::kActive},
    {"Cable", JobCodec::kCable},
    {"Port", JobCodec::kPort},
    {"PassCounter", JobCodec::kPassCounter},
    {"FailCounter", JobCodec::kFailCounter},
    {"PortID", JobCodec::kPortID},
}};

const Names& ElementTable()
{
    static const Names names(kElements);
    return names;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// As atoi reads it (blanks, a sign, digits up to the first other
// character), kept in 16 bits: the value modulo 65536.
uint16_t Decimal16(const char* text)
{
    if (!text)
        return 0;
    while (IsBlank(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    // The unsigned arithmetic wraps modulo 2^32, a multiple of 65536, so the low 16 bits stay
    // right however many digits come: "70000" gives 4464, and "-1" gives 0u - 1, which is cut to
    // 65535.
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + static_cast<uint32_t>(*text - '0');
    return static_cast<uint16_t>(negative ? 0u - value : value);
}

// The port identifier keeps the file form it always had: "<" and ">" become
// "-"; the rest is escaped as every text is.
std::string PortIdForm(std::string_view text)
{
    std::string out(text);
    // Keeps the length and cannot be undone by reading: "a<b>" is stored as "a-b-".
    for (char& c : out)
        if (c == '<' || c == '>')
            c = '-';
    return out;
}

// What no JOB file can hold: a text that is no UTF-8 (the file says it is)
// or that holds a control byte XML forbids.
bool Writable(const char* text)
{
    if (!text)
        return true;
    const std::string_view t(text);
    for (const char c : t)
        if (platform::IsXmlForbiddenByte(static_cast<unsigned char>(c)))
            return false;
    return platform::IsValidUtf8(t);
}

// The lines of the file, each ending in CR LF.
class JobText {
public:
    explicit JobText(std::string& out) : m_out(out) {}

    // Writes the text as it stands, so callers pass only markup, numbers or text already escaped.
    void Line(int tabs, std::string_view text)
    {
        m_out.append(static_cast<size_t>(tabs), '\t');
        m_out.append(text);
        m_out.append("\r\n");
    }
    void Text(int tabs, std::string_view name, std::string_view value)
    {
        m_out.append(static_cast<size_t>(tabs), '\t');
        m_out.append("<").append(name).append(">");
        platform::AppendXmlEscaped(m_out, value);
        m_out.append("</").append(name).append(">\r\n");
    }
    // Only a text that is set and not empty.
    bool TextIf(int tabs, std::string_view name, const char* value)
    {
        // An absent text is no failure; false is kept for a text that is set but cannot be
        // written, and then the element is left out.
        if (!value || !*value)
            return true;
        if (!Writable(value))
            return false;
        Text(tabs, name, value);
        return true;
    }
    void Number(int tabs, std::string_view name, unsigned value)
    {
        Line(tabs, "<" + std::string(name) + ">" + std::to_string(value) + "</" + std::string(name) + ">");
    }
    void Flag(int tabs, std::string_view name, bool value)
    {
        Line(tabs, "<" + std::string(name) + " value=\"" + (value ? "TRUE" : "FALSE") + "\"/>");
    }

private:
    std::string& m_out;
};

bool WriteBoard(JobText& w, const JOBChainBoard& b)
{
    w.Line(2, "<Board>");
    w.Number(3, "Pos", b.GetPos());
    bool ok = w.TextIf(3, "Ref", b.GetRef());
    w.Flag(3, "Active", b.GetActive());
    // The call stands left of "&& ok" so that it runs even after an earlier text has failed;
    // turned round, one bad text would suppress the elements after it.
    ok = w.TextIf(3, "File", b.GetFile()) && ok;
    ok = w.TextIf(3, "FileTime", b.GetFileTime()) && ok;
    ok = w.TextIf(3, "Cable", b.GetCable()) && ok;
    ok = w.TextIf(3, "Port", b.GetPortAdd()) && ok;
    // Tested first because PortIdForm builds a view from the pointer, which must not be null. The
    // temporary string lives until the whole expression ends, so TextIf can use its c_str().
    if (const char* id = b.GetPortID(); id && *id)
        ok = w.TextIf(3, "PortID", PortIdForm(id).c_str()) && ok;
    w.Number(3, "PassCounter", b.GetPassCounter());
    w.Number(3, "FailCounter", b.GetFailCounter());
    w.Line(2, "</Board>");
    return ok;
}

} // namespace

JobCodec::JobCodec()
{
    // Lets the walker pass over elements it rejects instead of ending the read; ReadJOB skips them
    // where Scan returns 2.
    EnableSkipInvalidElement();
}

// Defined here, where JOBProject is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete the project.
JobCodec::~JobCodec() = default;

int JobCodec::InitJOBFile(const char* file, const char* dtdDir, const char* mode)
{
    // An output left from an earlier call is dropped before the new file is bound, so Write cannot
    // reach the old one.
    m_output.reset();
    m_outputName.clear();
    return InitializeFile(file, dtdDir, mode, [this](const char* path) { return SetOutputFile(path); });
}

int JobCodec::OnInitialize()
{
    // Clears the held project, so that the next qorJOB element is not refused as a second root. A
    // project passed to SetJOB before this hook runs is lost.
    m_project.reset();
    return LoadErrorList(kGroup);
}

int JobCodec::OnSetStartTag()
{
    // The code set here is what ProcessStartTag switches on; a name missing from the table gives
    // kErrUnknownName.
    return TagWithCode(m_pStartTag, [](const char* name) { return ElementTable().Code(name); }, kErrUnknownName);
}

int JobCodec::OnSetEndTag()
{
    return TagWithCode(m_pEndTag, [](const char* name) { return ElementTable().Code(name); }, kErrUnknownName);
}

int JobCodec::Fail(int code)
{
    return FailAtLine(code, kGroup, GetXMLFilename());
}

int JobCodec::Read()
{
    // Checked against the suite's own DTD beside the program, whatever the
    // file's DOCTYPE names.
    const std::string dtd = std::string(GetDefaultDir()) + "/" + kDtdName;
    if (const int rc = SetDTD(dtd.c_str()); rc < 0)
        return rc;
    int rc = ScanProlog();
    if (rc < 0)
        return rc;
    // The root is read with context 0, so its completion returns 0 and ends the loop, while 1
    // stands for an item without effect, after which the scan goes on.
    do
        rc = ReadJOB(0);
    while (rc == 1);
    // After a failure the project built so far stays held, so callers check this result before
    // they use GetJOB.
    if (rc < 0)
        return rc;
    // Every chain's boards in the order of their positions, once the whole
    // file is read.
    if (m_project)
        for (int i = 0; i < m_project->GetChainCount(); ++i)
            m_project->GetChain(i)->SortBoardList();
    return 0;
}

// Reads one item, and for a start tag everything up to its end tag. Returns the context when an
// element is complete and siblings may follow, 0 at an end tag, 1 for an item without effect, or a
// negative code. The context kQorJOB is also 1; the loop over children only asks whether the value
// is positive.
int JobCodec::ReadJOB(uint32_t context)
{
    const int rc = Scan();
    if (rc == 2) {
        if (XMLNode* start = GetStartTag()) {
            const int skipped = Skip(start);
            return skipped < 0 ? Fail(skipped) : static_cast<int>(context);
        }
        if (GetEmptyTag())
            return 0;
        return Fail(kErrInvalidItem);
    }
    if (rc < 0 || rc == 1)
        return rc;

    if (GetStartTag()) {
        const int children = ProcessStartTag(context);
        if (children < 0)
            return Fail(children);
        // The value starts the loop and is the context of every child. A Board start tag inside a
        // Chain gives 5; its children are read with 5 until its end tag gives 0, and this call
        // then returns 4 to the chain's loop.
        int r = children;
        while (r > 0)
            r = ReadJOB(static_cast<uint32_t>(children));
        // A failure inside was told where it arose: once, not again at
        // every element that encloses it.
        return r == 0 ? static_cast<int>(context) : r;
    }
    if (GetEndTag())
        return 0;
    if (GetEmptyTag()) {
        ProcessStartTag(context);
        return static_cast<int>(context);
    }
    return 1; // a CDATA section: nothing for the codec
}

// Joins the content pieces into m_text and returns its buffer, so the pointer holds only until the
// next call. An element without text gives null, not an empty string.
const char* JobCodec::ElementText()
{
    if (!m_pContent || m_pContent->GetTotalSize() == 0)
        return nullptr;
    m_text.clear();
    bkit::AppendChain(m_pContent, m_text);
    return m_text.c_str();
}

int JobCodec::ProcessStartTag(uint32_t context)
{
    const XMLNode* node = m_pStartTag ? m_pStartTag : m_pEmptyTag;
    if (!node)
        return static_cast<int>(context);
    const uint32_t element = node->GetNodeEnumValue();
    const char* text = ElementText();
    const int same = static_cast<int>(context);

    switch (element) {
    case kQorJOB:
        if (m_project)
            return kErrSecondRoot;
        m_project = std::make_unique<JOBProject>();
        m_project->SetVersion(node->GetNodeAttributeValue("version"));
        return kQorJOB;
    case kComment:
        if (m_project)
            m_project->SetComment(text ? text : "");
        return same;
    case kChain:
        // A chain stands directly under the root: inside a board it would
        // take the boards after it, and leave the board it stood in without
        // a chain of its own.
        if (m_project && context != kQorJOB)
            return kErrMisplaced;
        if (m_project)
            m_project->NewChain();
        // kChain is returned only while a project is held; the branches for the chain and board
        // contexts rely on this and use m_project untested.
        return m_project ? static_cast<int>(kChain) : same;
    case kProcessCounter:
        if (m_project)
            m_project->SetCounter(Decimal16(text));
        return same;
    case kSerialMode:
        if (m_project)
            m_project->SetSerialProgramMode(node->GetNodeAttributeEnumValue("value") != 0);
        return same;
    case kLotNumber:
        if (m_project)
            m_project->SetLotNumber(text);
        return same;
    default:
        break;
    }
    // Only elements the switch left over arrive here, so a Pos directly under Chain is refused,
    // while a Board opens a new level.
    if (context == kChain) {
        if (element != kBoard)
            return kErrMisplaced;
        m_project->GetLastChain()->NewBoard();
        return kBoard;
    }
    if (context == kBoard)
        return ProcessBoardElement(element, *node, text);
    return same;
}

int JobCodec::ProcessBoardElement(uint32_t element, const XMLNode& node, const char* text)
{
    // The board being filled is the last of the last chain. Read therefore sorts only at the end:
    // sorting earlier could move another board into this place.
    JOBChainBoard* b = m_project->GetLastChain()->GetLastBoard();
    if (b == nullptr)
        return kErrMisplaced;
    switch (element) {
    case kBoard: return kErrMisplaced;
    case kPos: b->SetPos(Decimal16(text)); break;
    case kRef: b->SetRef(text); break;
    case kFile: b->SetFile(text); break;
    case kFileTime: b->SetFileTime(text); break;
    case kCable: b->SetCable(text); break;
    case kPort: b->SetPortAdd(text); break;
    case kPortID: b->SetPortID(text); break;
    case kActive: b->SetActive(node.GetNodeAttributeEnumValue("value") != 0); break;
    case kPassCounter: b->SetPassCounter(Decimal16(text)); break;
    case kFailCounter: b->SetFailCounter(Decimal16(text)); break;
    default: break;
    }
    return kBoard;
}

void JobCodec::SetJOB(const JOBProject* project)
{
    // The copy is made before the old project is freed, so the codec's own GetJOB() may be passed
    // in.
    m_project = project ? std::make_unique<JOBProject>(project) : nullptr;
}

int JobCodec::SetOutputFile(const char* path)
{
    m_output.reset();
    m_outputName = path ? path : "";
    if (m_outputName.empty()) {
        ProcessException(kErrOutput, kGroup, "");
        return kErrOutput;
    }
    auto output = std::make_unique<platform::AtomicFile>();
    if (!output->Open(m_outputName)) {
        ProcessException(kErrOutput, kGroup, output->GetError().c_str());
        return kErrOutput;
    }
    // Stored only once it is open, so after a failure m_output stays null and Write refuses.
    m_output = std::move(output);
    return 0;
}

bool JobCodec::ComposeJOB(std::string& text) const
{
    text.clear();
    if (!m_project)
        return true;
    const JOBProject& p = *m_project;
    JobText w(text);
    w.Line(0, "<?xml version='1.0' encoding='utf-8' ?>");
    w.Line(0, "<!DOCTYPE\t\tqorJOB\tSYSTEM\t\"QorJOB.dtd\" >");
    const char* version = p.GetVersion() ? p.GetVersion() : "";
    bool ok = Writable(version) && Writable(p.GetComment());
    w.Line(0, "<qorJOB version=\"" + platform::XmlEscape(version, true) + "\">");
    w.Text(1, "Comment", p.GetComment());
    ok = w.TextIf(1, "LotNumber", p.GetLotNumber()) && ok;
    w.Number(1, "ProcessCounter", p.GetCounter());
    w.Flag(1, "SerialMode", p.GetSerialProgramMode());
    for (int c = 0; c < p.GetChainCount(); ++c) {
        const JOBChain* chain = p.GetChain(c);
        w.Line(1, "<Chain>");
        for (int i = 0; i < chain->GetBoardCount(); ++i)
            ok = WriteBoard(w, *chain->GetBoard(i)) && ok;
        w.Line(1, "</Chain>");
    }
    w.Line(0, "</qorJOB>");
    return ok;
}

int JobCodec::Write()
{
    if (!m_project) {
        m_output.reset(); // the old file stays as it was
        ProcessException(kErrNoProject, kGroup, m_outputName.c_str());
        return kErrNoProject;
    }
    // Also met on a second Write: each one gives up m_output, so InitJOBFile must come first
    // again.
    if (!m_output || !m_output->IsOpen()) {
        ProcessException(kErrOutput, kGroup, m_outputName.c_str());
        return kErrOutput;
    }
    std::string text;
    if (!ComposeJOB(text)) {
        m_output.reset();
        ProcessException(kErrForbiddenText, kGroup, m_outputName.c_str());
        return kErrForbiddenText;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), m_output->Stream()) == text.size();
    const bool committed = written && m_output->Commit();
    // Copied before the reset, which destroys the object that holds the text.
    const std::string error = m_output->GetError();
    m_output.reset();
    if (!committed) {
        ProcessException(kErrOutput, kGroup, error.empty() ? m_outputName.c_str() : error.c_str());
        return kErrOutput;
    }
    return 0;
}
