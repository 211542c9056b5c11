/*
 * Checks XmlWalker, the scanning base class, and XmlEscape by writing small XML and DTD files to a
 * temporary directory and comparing what the walker reports with expected lists. Most cases go
 * through RecordingCodec, a subclass that accepts a fixed set of names and logs each tag as a
 * string, so that a whole document can be compared at once. The usual order of calls is
 * Initialize, optionally SetDTD, ScanProlog, then Scan until it returns a negative code; Scan also
 * works when ScanProlog is left out. Fixture holds one directory and one codec per test, and tests
 * that loop over cases make a new codec for each so that errors and events do not mix.
 */
#include "platform/xmlwalker/XmlWalker.h"
#include "platform/xmlwalker/XmlEscape.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch directory with a message catalogue, removed at the end.
class ScratchDir {
public:
    ScratchDir()
    {
        // mkdtemp overwrites the six X characters in place with a unique suffix, so it needs a
        // writable buffer; that is why the path is held in a non-const string and passed through
        // data().
        std::string pattern = (fs::temp_directory_path() / "xmlwalker.XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
        // Initialize is given this directory as the place of the catalogue and fails without one,
        // so it is written before any test body runs. The two numbered entries differ in their
        // last field: -40 carries STOP and -38 leaves it empty, a difference ProcessException
        // shows in its return value.
        Write("ErrorList.txt",
              "<ErrorMessageDefinition>\n"
              "Offset <S/> 9 <E/>\n"
              "-38 <S/> Unknown element. <S/> <E/>\n"
              "-40 <S/> The file is not well-formed. <S/> STOP <E/>\n");
    }
    ~ScratchDir() { fs::remove_all(m_path); }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string p = m_path + "/" + name;
        // The stream is a temporary, destroyed at the end of this statement, so the bytes are
        // flushed and the file closed before the path is returned. Binary mode keeps CR LF and
        // control bytes as given. An existing file of the same name is replaced.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// A codec that knows a fixed set of element names and records what it sees.
class RecordingCodec : public XmlWalker {
public:
    explicit RecordingCodec(std::map<std::string, uint32_t> known) : m_known(std::move(known)) {}

    // Scans the whole document the way the suite's codecs do: rejected
    // elements are skipped, the root's end tag ends the read.
    int ReadAll()
    {
        // Counts accepted start tags that are still open. For <root><a></a></root> it runs 1, 2,
        // 1, 0, and the 0 marks the root's end tag. Skipped elements never touch it, because Skip
        // takes their end tags as well.
        int depth = 0;
        // Bounds the number of Scan calls so that a walker that stops advancing fails a test
        // instead of hanging it. A test document therefore has to finish in fewer than about
        // 10,000 items.
        for (int guard = 0; guard < 10000; ++guard) {
            const int rc = Scan();
            if (rc < 0)
                return rc;
            // 2 means that the callback rejected the element and skipping is on. A start tag has
            // to be passed to Skip before scanning goes on, or its children would be reported as
            // if they belonged to the parent; an empty tag has nothing after it to pass over.
            if (rc == 2) {
                if (GetStartTag() != nullptr) {
                    events.push_back("skip:" + std::string(GetStartTag()->GetNodeName()));
                    if (const int s = Skip(GetStartTag()); s < 0)
                        return s;
                } else if (GetEmptyTag() != nullptr) {
                    events.push_back("skip-empty:" + std::string(GetEmptyTag()->GetNodeName()));
                }
                continue;
            }
            if (rc == 1)
                continue;
            if (m_pStartTag != nullptr) {
                events.push_back("start:" + std::string(m_pStartTag->GetNodeName()) + "[" + Content() + "]");
                NoteAttributes(*m_pStartTag);
                ++depth;
            } else if (m_pEndTag != nullptr) {
                events.push_back("end:" + std::string(m_pEndTag->GetNodeName()));
                if (--depth == 0)
                    return 0;
            } else if (m_pEmptyTag != nullptr) {
                events.push_back("empty:" + std::string(m_pEmptyTag->GetNodeName()));
                NoteAttributes(*m_pEmptyTag);
                // An empty tag seen at depth 0 is the root itself, as in <root/>. No end tag will
                // follow, so the read has to finish at this point.
                if (depth == 0)
                    return 0;
            } else if (m_pCDSect != nullptr) {
                events.push_back("cdata:" + Text(m_pCDSect));
            }
        }
        return -9999;   // the walker never ended: an endless rescan
    }

    std::string Content() const { return Text(m_pContent); }
    // Walks the chain of blocks and appends each by its stored size rather than up to a
    // terminator. A null buffer gives an empty string, which is how an item without text, such as
    // an end tag, shows up in the events.
    static std::string Text(const BByteBuffer* b)
    {
        std::string s;
        for (const BByteBuffer* blk = b; blk != nullptr; blk = blk->GetNextBlock())
            s.append(reinterpret_cast<const char*>(blk->GetDataBlock()), blk->GetDataSize());
        return s;
    }

    // Builds one string per tag, for example "b id=[i1] k=[']" for an element b with two
    // attributes. The brackets make an empty value or stray white space visible in a failed
    // comparison.
    void NoteAttributes(const XMLNode& node)
    {
        std::string text = node.GetNodeName();
        for (const auto& [name, value] : node.GetAttributes())
            text += " " + name + "=[" + value + "]";
        attributes.push_back(text);
    }

    std::vector<std::string> events;
    std::vector<std::string> attributes;   // of each start and empty tag, in order
    // Enum values in callback order: one for an accepted start tag, one for its end tag and a
    // single one for an empty tag. Rejected names add nothing.
    std::vector<uint32_t> codes;

protected:
    int OnSetStartTag() override { return Number(m_pStartTag); }
    int OnSetEndTag() override { return Number(m_pEndTag); }

private:
    // The value is stored on the node and then read back from it, so codes proves that the node
    // keeps the number and not merely that the map held it. A negative return is what makes the
    // walker treat the element as rejected.
    int Number(XMLNode* node)
    {
        auto it = m_known.find(node->GetNodeName());
        if (it == m_known.end())
            return -38;
        node->SetNodeEnumValue(it->second);
        codes.push_back(node->GetNodeEnumValue());
        return 0;
    }
    std::map<std::string, uint32_t> m_known;
};

// Names left out on purpose, such as x, y and z, serve as the unknown elements in the documents
// below.
const std::map<std::string, uint32_t> kKnown = {{"root", 1}, {"a", 2}, {"b", 3}};

struct Fixture : ::testing::Test {
    // Declared before the codec so that it is destroyed after it: the codec goes first, and only
    // then are the files it may have open removed.
    ScratchDir dir;
    RecordingCodec codec{kKnown};

    // Writes the text to doc.xml and returns Initialize's code, which says nothing yet about the
    // content: a malformed document still gives 0 and is refused by ScanProlog or Scan. It may be
    // called again on the same codec to read another document.
    int Open(const std::string& xml, bool skip = true)
    {
        codec.EnableSkipInvalidElement(skip);
        const std::string path = dir.Write("doc.xml", xml);
        return codec.Initialize(path.c_str(), dir.Path().c_str(), "READ");
    }
};

TEST_F(Fixture, ScansTagsInDocumentOrderPassingOverTextCommentsAndInstructions)
{
    ASSERT_EQ(Open("<?xml version='1.0' encoding='utf-8' ?>\n<!-- head -->\n"
                   "<root>\n <a>one</a><?pi x?><!-- c -->\n <b/>\n <a><b>two</b><![CDATA[x<y]]></a>\n</root>\n"),
              0);
    ASSERT_EQ(codec.ScanProlog(), 0);
    ASSERT_EQ(codec.ReadAll(), 0);
    // The root's text is ready at its start tag and joins the white space between all its
    // children: "\n " three times and a final "\n". The second a shows empty text because its only
    // direct characters are in a CDATA section, which is reported as an item of its own.
    const std::vector<std::string> expected = {
        "start:root[\n \n \n \n]", "start:a[one]", "end:a", "empty:b", "start:a[]", "start:b[two]",
        "end:b", "cdata:x<y", "end:a", "end:root"};
    EXPECT_EQ(codec.events, expected);
    // Each callback's code stays with the node it numbered.
    EXPECT_EQ(codec.codes, (std::vector<uint32_t>{1, 2, 2, 3, 2, 3, 3, 2, 1}));
    // Past the root's end tag Scan returns a distinct negative code, so a caller can tell a
    // finished document from a broken one.
    EXPECT_EQ(codec.Scan(), XmlWalker::kErrEndOfDocument);
}

TEST_F(Fixture, UnknownElementsAreSkippedWithTheirContent)
{
    ASSERT_EQ(Open("<root><x><a>hidden</a><y><b/></y></x><z/><a>seen</a></root>"), 0);
    ASSERT_EQ(codec.ScanProlog(), 0);
    ASSERT_EQ(codec.ReadAll(), 0);
    // The a and b inside x are known names, yet they leave no event: skipping x passes over its
    // whole subtree without offering any of it to the codec. The later a is read at the root's
    // level as if x had not been there.
    const std::vector<std::string> expected = {"start:root[]", "skip:x", "skip-empty:z", "start:a[seen]", "end:a",
                                               "end:root"};
    EXPECT_EQ(codec.events, expected);
}

// "<x/>" is an empty tag; "<x></x>" and "<x> </x>" are a start and an end
// tag, so that a codec skips a rejected one and reads on at the same level.
TEST_F(Fixture, EmptyElementTagsAreToldFromStartAndEndTags)
{
    // The fourth a has "/>" inside a quoted attribute value, which must not be taken for the end
    // of an empty tag; it comes out as a start and an end. The third is a real empty tag with a
    // line break and a space within it.
    ASSERT_EQ(Open("<root><a/><a></a><a\n v='1' /><a v=\"/>\"></a><x></x><x/><b> </b></root>"), 0);
    ASSERT_EQ(codec.ScanProlog(), 0);
    ASSERT_EQ(codec.ReadAll(), 0);
    const std::vector<std::string> expected = {
        "start:root[]", "empty:a", "start:a[]", "end:a", "empty:a", "start:a[]", "end:a",
        "skip:x", "skip-empty:x", "start:b[ ]", "end:b", "end:root"};
    EXPECT_EQ(codec.events, expected);
}

TEST_F(Fixture, WithoutSkippingARejectedElementFailsWithTheCallbacksCode)
{
    // With skipping off, the second Scan returns the callback's own -38 unchanged instead of 2.
    // The first returns 0 because root is a known name.
    ASSERT_EQ(Open("<root><x/></root>", false), 0);
    ASSERT_EQ(codec.ScanProlog(), 0);
    EXPECT_EQ(codec.Scan(), 0);
    EXPECT_EQ(codec.Scan(), -38);
}

// Skip takes only the tag the walker has just handed out. A node made by the caller and a null
// pointer both give kErrSkip, even though a start tag has just been scanned.
TEST_F(Fixture, SkipRefusesANodeThatIsNotPending)
{
    ASSERT_EQ(Open("<root><a>t</a></root>"), 0);
    ASSERT_EQ(codec.Scan(), 0);
    XMLNode stranger;
    EXPECT_EQ(codec.Skip(&stranger), XmlWalker::kErrSkip);
    EXPECT_EQ(codec.Skip(nullptr), XmlWalker::kErrSkip);
}

TEST_F(Fixture, DirectTextIsReadyAtTheStartTag)
{
    ASSERT_EQ(Open("<root><a>0x01,<!-- note -->0x02,<b>inner</b>0x03</a></root>"), 0);
    ASSERT_EQ(codec.Scan(), 0);
    ASSERT_EQ(codec.Scan(), 0);
    ASSERT_NE(codec.GetStartTag(), nullptr);
    EXPECT_STREQ(codec.GetStartTag()->GetNodeName(), "a");
    // All direct text of a is present before b has been scanned, including the part that follows
    // b. The comment drops out without leaving a gap and b's own text is kept apart: 0x01, then
    // 0x02, then 0x03 are joined, and "inner" appears only at b's start tag.
    EXPECT_EQ(codec.Content(), "0x01,0x02,0x03");
    ASSERT_EQ(codec.Scan(), 0);
    EXPECT_EQ(codec.Content(), "inner");
    ASSERT_EQ(codec.Scan(), 0);   // end of b: no text for an end tag
    EXPECT_EQ(codec.Content(), "");
}

TEST_F(Fixture, EntitiesAndCharacterReferencesAreDecoded)
{
    ASSERT_EQ(Open("<root><a v=\"&quot;q&quot; &amp; &lt;&gt; &apos;\">&quot;x&quot; &amp; &lt;y&gt; &#65;&#x42;</a></root>"),
              0);
    ASSERT_EQ(codec.Scan(), 0);
    ASSERT_EQ(codec.Scan(), 0);
    // References are decoded in text and attribute values alike. The decimal 65 gives A, and the
    // hexadecimal 42, which is 66, gives B.
    EXPECT_EQ(codec.Content(), "\"x\" & <y> AB");
    EXPECT_STREQ(codec.GetStartTag()->GetNodeAttributeValue("v"), "\"q\" & <> '");
    // An absent attribute gives a null pointer rather than an empty string, so callers must test
    // for it before using the value.
    EXPECT_EQ(codec.GetStartTag()->GetNodeAttributeValue("missing"), nullptr);
}

TEST(XMLNodeTest, AttributeEnumValueIsNonZeroOnlyForTrue)
{
    struct Case {
        const char* value;
        int expected;
    };
    // The whole value has to match, so TRUEX gives 0, and so does "1" although it looks like a
    // truth value. The null entry stands for a node without the attribute, which also gives 0.
    const Case cases[] = {{"TRUE", 1}, {"true", 1}, {"FALSE", 0}, {"", 0}, {"1", 0}, {"TRUEX", 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        XMLNode node;
        if (c.value != nullptr)
            node.AddAttribute("value", c.value);
        EXPECT_EQ(node.GetNodeAttributeEnumValue("value"), c.expected) << (c.value ? c.value : "(absent)");
    }
}

TEST_F(Fixture, EveryByteComesBackUnchangedFromAFileThatDeclaresUtf8)
{
    std::string all;
    // The counter is an int because an 8-bit one could never exceed 0xFF and the loop would not
    // end. Zero is left out: the attribute value is read back below through a C string, which
    // would stop at it.
    for (int c = 0x01; c <= 0xFF; ++c)
        all.push_back(static_cast<char>(c));
    // Adds the markup characters and line ends next to ordinary text. The bytes above 0x7F are not
    // valid UTF-8 in this sequence, although the file declares that encoding, and they still have
    // to come back one for one.
    const std::string tricky = all + " & < > \" ' \r\n\ttab";
    // The attribute is escaped with the second argument true and the text without it. XML turns
    // raw line ends and tabs in attribute values into spaces, and raw CR LF in text into LF, so
    // those characters survive only when written as references.
    ASSERT_EQ(Open("<?xml version='1.0' encoding='utf-8' ?>\n<root name=\"" + platform::XmlEscape(tricky, true) +
                   "\"><a>" + platform::XmlEscape(tricky) + "</a></root>"),
              0);
    ASSERT_EQ(codec.Scan(), 0);
    EXPECT_EQ(std::string(codec.GetStartTag()->GetNodeAttributeValue("name")), tricky);
    ASSERT_EQ(codec.Scan(), 0);
    EXPECT_EQ(codec.Content(), tricky);
}

// Off by default, as above; on, the first byte that XML allows nowhere
// refuses the document with its line, while tab and line ends stay text.
TEST_F(Fixture, StrictCharactersRefuseControlBytesWithTheirLine)
{
    // Set once, before the first Open; the setting has to outlast each later Initialize, since
    // every pass of the loop expects the refusal.
    codec.EnableStrictCharacters();
    for (const char control : {'\x01', '\x0b', '\x1f'}) {
        ASSERT_EQ(Open(std::string("<root>\n<a>\tx\r\n</a>\n<a>y") + control + "</a></root>"), 0);
        EXPECT_EQ(codec.ScanProlog(), XmlWalker::kErrNotWellFormed);
        ErrorHandler* errors = codec.GetErrorHandler();
        ASSERT_GT(errors->GetNumberOfErrorOccured(), 0);
        // Reads the last message rather than the first, because the same codec is used in each
        // pass and the newest error is the one that belongs to this document.
        const std::string text = errors->GetErrorOccured(errors->GetNumberOfErrorOccured() - 1);
        EXPECT_NE(text.find("line 4: the control character"), std::string::npos) << text;
    }
    ASSERT_EQ(Open("<root>\n<a>\tx\r\n</a></root>"), 0);
    ASSERT_EQ(codec.ScanProlog(), 0);
    ASSERT_EQ(codec.ReadAll(), 0);
}

TEST_F(Fixture, TheLineNumberIsThatOfTheItemScannedLast)
{
    ASSERT_EQ(Open("<?xml version='1.0'?>\n<root>\n\n<a>one</a>\n<b/>\n<a>\ntwo\n</a>\n</root>\n"), 0);
    EXPECT_EQ(codec.GetLineNumber(), 0);
    std::vector<int> lines;
    for (int rc = codec.Scan(); rc == 0; rc = codec.Scan())
        lines.push_back(codec.GetLineNumber());
    EXPECT_EQ(lines, (std::vector<int>{2, 4, 4, 5, 6, 8, 9}));
}

// The three mark bytes come before the XML declaration, which must otherwise be the very first
// thing in a document; the prolog is accepted only if they are taken off first.
TEST_F(Fixture, AByteOrderMarkIsNoText)
{
    ASSERT_EQ(Open("\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8' ?><root><a>\xC3\xA9</a></root>"), 0);
    ASSERT_EQ(codec.ScanProlog(), 0);
    ASSERT_EQ(codec.Scan(), 0);
    ASSERT_EQ(codec.Scan(), 0);
    EXPECT_EQ(codec.Content(), "\xC3\xA9") << "UTF-8 text keeps its bytes";
}

TEST_F(Fixture, BrokenFilesGiveANegativeCodeAndNeverAnEndlessScan)
{
    struct Case {
        const char* name;
        std::string xml;
        // The code expected from ScanProlog and again from ReadAll. The failure sticks: scanning
        // on after a refused prolog repeats the same code and hands out nothing.
        int prolog;
    };
    const Case cases[] = {
        {"truncated inside an element", "<root><a>0x12,0x3", XmlWalker::kErrNotWellFormed},
        {"truncated inside a tag", "<root><a v=\"1", XmlWalker::kErrNotWellFormed},
        {"empty file", "", XmlWalker::kErrNotWellFormed},
        {"prolog only", "<?xml version='1.0'?>\n", XmlWalker::kErrNotWellFormed},
        {"mismatched tags", "<root><a></b></root>", XmlWalker::kErrNotWellFormed},
        {"second root", "<root/><root/>", XmlWalker::kErrNotWellFormed},
        {"doctype names another root", "<!DOCTYPE other SYSTEM \"x.dtd\"><root/>", XmlWalker::kErrRootElement},
    };
    for (const Case& c : cases) {
        // Hides the fixture's codec, so that each case starts with an empty error list and message
        // 0 is the one this document caused.
        RecordingCodec codec(kKnown);
        codec.EnableSkipInvalidElement();
        const std::string path = dir.Write("broken.xml", c.xml);
        ASSERT_EQ(codec.Initialize(path.c_str(), dir.Path().c_str(), "READ"), 0) << c.name;
        EXPECT_EQ(codec.ScanProlog(), c.prolog) << c.name;
        EXPECT_EQ(codec.ReadAll(), c.prolog) << c.name;
        ASSERT_GT(codec.GetErrorHandler()->GetNumberOfErrorOccured(), 0) << c.name;
        const std::string message = codec.GetErrorHandler()->GetErrorOccured(0);
        EXPECT_NE(message.find(path), std::string::npos) << message;
        // A line is required only for a document that is not well-formed. When the document type
        // names another root the message still has to hold the path, but no line is asked of it.
        if (c.prolog == XmlWalker::kErrNotWellFormed) {
            EXPECT_NE(message.find("line "), std::string::npos) << message;
        }
    }
}

// The codecs read one recursion level per element, so a document that nests
// deeper than the walker takes is refused before any callback runs.
TEST_F(Fixture, ElementsNestedBeyondTheLimitAreRefused)
{
    // depth elements in all, root included, with siblings on every level.
    auto nested = [](int depth) {
        // For depth 2 this gives <root><b/><a>1</a><b>x</b></root>. The b siblings sit on the same
        // level as an a and never go deeper, so depth is the true maximum and the siblings catch a
        // counter that fails to go down at an end tag.
        std::string text = "<root>";
        for (int level = 2; level <= depth; ++level)
            text += "<b/><a>";
        text += "1";
        for (int level = 2; level <= depth; ++level)
            text += "</a><b>x</b>";
        return text + "</root>";
    };
    // One depth at the limit, one just past it, and one far beyond, where code that recursed once
    // per element might run out of stack before refusing.
    struct Case {
        int depth;
        int rc;
    };
    const Case cases[] = {
        {XmlWalker::kMaxElementDepth, 0},
        {XmlWalker::kMaxElementDepth + 1, XmlWalker::kErrNotWellFormed},
        {100000, XmlWalker::kErrNotWellFormed},
    };
    for (const Case& c : cases) {
        RecordingCodec codec(kKnown);
        codec.EnableSkipInvalidElement();
        const std::string path = dir.Write("deep.xml", nested(c.depth));
        ASSERT_EQ(codec.Initialize(path.c_str(), dir.Path().c_str(), "READ"), 0) << c.depth;
        EXPECT_EQ(codec.ScanProlog(), c.rc) << c.depth;
        EXPECT_EQ(codec.ReadAll(), c.rc) << c.depth;
        // Depth 2 gives 2 + 5 * 1 = 7 events. The count has to stay below ReadAll's bound of
        // 10,000 scans: a kMaxElementDepth of 2001 would need 2 + 5 * 2000 = 10002, and ReadAll
        // would return -9999 instead of 0.
        if (c.rc == 0) {
            // root's start and end, and per level <b/>, <a>, </a> and <b>x</b>.
            EXPECT_EQ(codec.events.size(), static_cast<std::size_t>(2 + 5 * (c.depth - 1)));
        } else {
            // Exactly one error although both ScanProlog and ReadAll returned the code: repeating
            // a stored failure does not record it again.
            ASSERT_EQ(codec.GetErrorHandler()->GetNumberOfErrorOccured(), 1) << c.depth;
            EXPECT_NE(std::string(codec.GetErrorHandler()->GetErrorOccured(0)).find("nests elements"), std::string::npos);
            EXPECT_TRUE(codec.events.empty()) << c.depth;
        }
    }
}

// Allows only a elements in root and only text in a, with an optional v that must be x or y. Tests
// append declarations to it or break one of these three rules.
constexpr const char* kTestDtd = "<!ELEMENT root (a*)>\n<!ELEMENT a (#PCDATA)>\n<!ATTLIST a v (x | y) #IMPLIED>\n";

// Undeclared elements (with all they hold) and attributes are left out of
// the check and still reach the codec in their places.
TEST_F(Fixture, ADtdPassesOverWhatItDoesNotDeclare)
{
    // The nested a inside x would break a's text-only model if it were checked, but x is
    // undeclared and takes its whole content out of the check. The attribute q is undeclared too
    // and passes. The codec then skips x and y for its own reason, because their names are not in
    // its map.
    const std::string dtd = dir.Write("t.dtd", kTestDtd);
    ASSERT_EQ(Open("<!DOCTYPE root SYSTEM \"t.dtd\"><root><x>unknown<a><a/></a></x><a q=\"free\">k</a><a v=\"x\"/><y/></root>"), 0);
    ASSERT_EQ(codec.SetDTD(dtd.c_str()), 0);
    ASSERT_EQ(codec.ScanProlog(), 0);
    EXPECT_EQ(codec.ReadAll(), 0);
    EXPECT_EQ(codec.events, (std::vector<std::string>{"start:root[]", "skip:x", "start:a[k]", "end:a", "empty:a",
                                                      "skip-empty:y", "end:root"}));
}

// A DTD whose file stays as it was is parsed once for all the readers of a
// process, one reader at a time; a reader that finds it in use parses its
// own, and a DTD file that changes is parsed again and checks as it now is.
TEST_F(Fixture, ASettledDtdIsParsedOnceAndAChangedOneAgain)
{
    // Dates the file an hour back, so that it looks like one that has been left alone for a while
    // rather than one just written. Returns the path, which is the same for each call.
    const auto writeOld = [&](const char* text) {
        const std::string path = dir.Write("kept.dtd", text);
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
        return path;
    };
    const std::string dtd = writeOld(kTestDtd);
    const std::string valid = dir.Write("valid.xml", "<root><a v=\"x\">k</a></root>");
    const std::string loose = dir.Write("loose.xml", "<root><a><a/></a></root>");
    // SetDTD comes after Initialize and before ScanProlog, because the check against the DTD is
    // made in ScanProlog, whose code is returned.
    const auto check = [&](RecordingCodec& c, const std::string& doc) {
        EXPECT_EQ(c.Initialize(doc.c_str(), dir.Path().c_str(), "READ"), 0);
        EXPECT_EQ(c.SetDTD(dtd.c_str()), 0);
        return c.ScanProlog();
    };
    // The counter is static and covers all walkers of the process, including those of earlier
    // tests, so only differences from this starting value mean anything.
    const unsigned long before = XmlWalker::DtdParses();
    // Six readers share one parse. The reader c is still in scope when bad runs its check, so a
    // parsed DTD must be free for the next reader once ScanProlog has returned, not only when its
    // reader is destroyed. The invalid documents in between must not spoil it for the valid ones.
    for (int i = 0; i < 3; ++i) {
        RecordingCodec c(kKnown);
        EXPECT_EQ(check(c, valid), 0);
        RecordingCodec bad(kKnown);
        EXPECT_EQ(check(bad, loose), XmlWalker::kErrInvalid);
    }
    EXPECT_EQ(XmlWalker::DtdParses() - before, 1u);

    // Two readers at once: the second parses its own, both check alike.
    RecordingCodec first(kKnown), second(kKnown);
    EXPECT_EQ(first.Initialize(loose.c_str(), dir.Path().c_str(), "READ"), 0);
    EXPECT_EQ(second.Initialize(loose.c_str(), dir.Path().c_str(), "READ"), 0);
    // Both DTDs are set before either document is checked, so the two readers overlap. The first
    // takes the DTD already parsed and the second finds it in use and parses its own, which raises
    // the difference from 1 to 2.
    EXPECT_EQ(first.SetDTD(dtd.c_str()), 0);
    EXPECT_EQ(second.SetDTD(dtd.c_str()), 0);
    EXPECT_EQ(first.ScanProlog(), XmlWalker::kErrInvalid);
    EXPECT_EQ(second.ScanProlog(), XmlWalker::kErrInvalid);
    EXPECT_EQ(XmlWalker::DtdParses() - before, 2u);
    first.CloseFile();
    second.CloseFile();

    // The file changes (set back to the same old time): it is read again.
    writeOld("<!ELEMENT root (a*)>\n<!ELEMENT a ANY>\n");
    RecordingCodec changed(kKnown);
    // The same nested document that failed before now passes, because a may hold anything in the
    // new text. The result alone shows that the old parse was not used; the counter confirms one
    // further parse.
    EXPECT_EQ(check(changed, loose), 0);
    EXPECT_EQ(XmlWalker::DtdParses() - before, 3u);
}

TEST_F(Fixture, ADocumentThatBreaksTheDtdGivesMinus47AndTheLine)
{
    const std::string dtd = dir.Write("t.dtd", kTestDtd);
    struct Case {
        const char* name;
        std::string xml;
        const char* line;
    };
    // The last case declares a as ANY inside the document itself. If that declaration counted, the
    // nested a would be valid; the expected failure shows that only the DTD given to SetDTD
    // decides.
    const Case cases[] = {
        {"text where only elements go", "<root>\n\ntext<a/></root>", "line 1:"},
        {"a declared element out of place", "<root>\n<a>\n<a/></a></root>", "line 2:"},
        {"an attribute value outside its list", "<root>\n\n\n<a v=\"z\"/></root>", "line 4:"},
        {"a loosening internal subset is not used", "<!DOCTYPE root [<!ELEMENT a ANY>]>\n<root><a><a/></a></root>", "line 2:"},
    };
    for (const Case& c : cases) {
        RecordingCodec codec(kKnown);
        codec.EnableSkipInvalidElement();
        const std::string path = dir.Write("invalid.xml", c.xml);
        ASSERT_EQ(codec.Initialize(path.c_str(), dir.Path().c_str(), "READ"), 0) << c.name;
        ASSERT_EQ(codec.SetDTD(dtd.c_str()), 0) << c.name;
        EXPECT_EQ(codec.ScanProlog(), XmlWalker::kErrInvalid) << c.name;
        EXPECT_EQ(codec.ReadAll(), XmlWalker::kErrInvalid) << c.name;
        EXPECT_TRUE(codec.events.empty()) << c.name;
        ASSERT_EQ(codec.GetErrorHandler()->GetNumberOfErrorOccured(), 1) << c.name;
        const std::string message = codec.GetErrorHandler()->GetErrorOccured(0);
        EXPECT_NE(message.find(c.line), std::string::npos) << c.name << ": " << message;
        EXPECT_NE(message.find(path), std::string::npos) << message;
    }
}

// The walker keeps in the parser's tree only what a check looks at (nothing
// without a DTD, nodes only where a declaration can fail them, the whole
// tree when the DTD declares IDs); what the codec reads must not depend on
// that.
TEST_F(Fixture, TheCodecReadsTheSameWhateverTheDtdChecks)
{
    // Mixes what could come out differently when parts of the tree are dropped: prefixed names, a
    // namespace declaration, references in text and values, a comment and an instruction between
    // pieces of text, adjacent CDATA sections, and text of more than one byte per character.
    const std::string xml =
        "<?xml version='1.0'?>\n<!DOCTYPE root SYSTEM \"t.dtd\">\n"
        "<root xmlns:p=\"urn:p\">\n <p:a p:k=\"v&#38;1\" k=\"&amp;&#65;&#x100;&lt;&quot;\">x<!--c-->y<?pi z?>&#66;"
        "<![CDATA[c<1]]><![CDATA[c2]]>z<b id=\"i1\" k='&apos;'>in<b/></b>w</p:a>\n"
        " <b id=\"i2\"></b>\xC3\xA9 \xE2\x82\xAC<b id=\"i3\"/>\n</root>\n";
    const std::string attlists = "<!ATTLIST root xmlns:p CDATA #IMPLIED>\n<!ATTLIST p:a p:k CDATA #IMPLIED k CDATA #IMPLIED>\n";
    const std::string bAny = "<!ATTLIST b k CDATA #IMPLIED id CDATA #IMPLIED>\n";
    // Differs from the line above only in declaring id as an ID, which switches the walker to
    // keeping the whole tree. The three id values in the document are distinct, so the check still
    // passes.
    const std::string bId = "<!ATTLIST b k CDATA #IMPLIED id ID #IMPLIED>\n";
    struct Case {
        const char* name;
        std::string dtd;   // empty: none
    };
    // The first case calls no SetDTD although the document names t.dtd. That file does not exist
    // in this test's directory, and the document must still be accepted. In the last case p:a and
    // b are undeclared and so left out of the check.
    const Case cases[] = {
        {"no document type", ""},
        {"anything anywhere", "<!ELEMENT root ANY>\n<!ELEMENT p:a ANY>\n<!ELEMENT b ANY>\n" + attlists + bAny},
        {"content models", "<!ELEMENT root (#PCDATA|p:a|b)*>\n<!ELEMENT p:a (#PCDATA|b)*>\n<!ELEMENT b (#PCDATA|b)*>\n" + attlists + bAny},
        {"IDs", "<!ELEMENT root (#PCDATA|p:a|b)*>\n<!ELEMENT p:a (#PCDATA|b)*>\n<!ELEMENT b (#PCDATA|b)*>\n" + attlists + bId},
        {"the root alone", "<!ELEMENT root ANY>\n<!ATTLIST root xmlns:p CDATA #IMPLIED>\n"},
    };
    const std::map<std::string, uint32_t> known = {{"root", 1}, {"p:a", 2}, {"b", 3}};
    std::vector<std::string> firstEvents, firstAttributes;
    for (const Case& c : cases) {
        RecordingCodec codec(known);
        codec.EnableSkipInvalidElement();
        const std::string path = dir.Write("same.xml", xml);
        ASSERT_EQ(codec.Initialize(path.c_str(), dir.Path().c_str(), "READ"), 0) << c.name;
        if (!c.dtd.empty()) {
            ASSERT_EQ(codec.SetDTD(dir.Write("same.dtd", c.dtd).c_str()), 0) << c.name;
        }
        ASSERT_EQ(codec.ScanProlog(), 0) << c.name << ": "
                                         << (codec.GetErrorHandler()->GetNumberOfErrorOccured() > 0
                                                 ? codec.GetErrorHandler()->GetErrorOccured(0)
                                                 : "");
        ASSERT_EQ(codec.ReadAll(), 0) << c.name;
        // The first pass is compared with the literal lists and then becomes the reference for the
        // others, so a difference in a later case points at the DTD and not at the document.
        if (firstEvents.empty()) {
            firstEvents = codec.events;
            firstAttributes = codec.attributes;
            // The text of p:a joins x, y, B, z and w from around the comment, the instruction, the
            // sections and the child. The two adjacent CDATA sections come out as a single item,
            // "c<1c2".
            const std::vector<std::string> expected = {
                "start:root[\n \n \xC3\xA9 \xE2\x82\xAC\n]", "start:p:a[xyBzw]", "cdata:c<1c2", "start:b[in]",
                "empty:b", "end:b", "end:p:a", "start:b[]", "end:b", "empty:b", "end:root"};
            EXPECT_EQ(codec.events, expected);
            // The root is listed without attributes: its xmlns:p declaration is not handed out as
            // one. The character reference &#x100; becomes the two UTF-8 bytes C4 80.
            EXPECT_EQ(codec.attributes, (std::vector<std::string>{"root", "p:a p:k=[v&1] k=[&A\xC4\x80<\"]",
                                                                  "b id=[i1] k=[']", "b", "b id=[i2]", "b id=[i3]"}));
        } else {
            EXPECT_EQ(codec.events, firstEvents) << c.name;
            EXPECT_EQ(codec.attributes, firstAttributes) << c.name;
        }
    }
}

// The check runs element by element as elements end, innermost first; the
// message kept is still that of the first element in the document that
// breaks the DTD, as a check of the whole tree in document order reports it.
TEST_F(Fixture, TheFirstElementThatBreaksTheDtdIsTheOneReported)
{
    const std::string xml = "<root>\n<a v=\"z\">\ntext\n<a v=\"q\"/></a>\n<a v=\"w\"/></root>";
    for (const std::string& extra : {std::string(), std::string("<!ATTLIST a id ID #IMPLIED>\n")}) {
        RecordingCodec codec(kKnown);
        const std::string path = dir.Write("order.xml", xml);
        ASSERT_EQ(codec.Initialize(path.c_str(), dir.Path().c_str(), "READ"), 0);
        ASSERT_EQ(codec.SetDTD(dir.Write("order.dtd", kTestDtd + extra).c_str()), 0);
        EXPECT_EQ(codec.ScanProlog(), XmlWalker::kErrInvalid) << extra;
        ASSERT_EQ(codec.GetErrorHandler()->GetNumberOfErrorOccured(), 1);
        const std::string message = codec.GetErrorHandler()->GetErrorOccured(0);
        EXPECT_NE(message.find("line 2:"), std::string::npos) << extra << message;
    }
}

TEST_F(Fixture, AnIdGivenTwiceBreaksTheDtd)
{
    RecordingCodec codec(kKnown);
    const std::string path = dir.Write("ids.xml", "<root><a id=\"x\"/>\n<a id=\"x\"/></root>");
    ASSERT_EQ(codec.Initialize(path.c_str(), dir.Path().c_str(), "READ"), 0);
    // XML merges several attribute lists for one element, so a keeps its v and gains an id.
    ASSERT_EQ(codec.SetDTD(dir.Write("ids.dtd", std::string(kTestDtd) + "<!ATTLIST a id ID #IMPLIED>\n").c_str()), 0);
    EXPECT_EQ(codec.ScanProlog(), XmlWalker::kErrInvalid);
    EXPECT_NE(std::string(codec.GetErrorHandler()->GetErrorOccured(0)).find("line 2:"), std::string::npos);
}

TEST_F(Fixture, TheRootMustBeAnElementTheDtdDeclares)
{
    const std::string dtd = dir.Write("t.dtd", kTestDtd);
    RecordingCodec other(kKnown);
    const std::string path = dir.Write("wrong.xml", "<a>not a root</a>");
    ASSERT_EQ(other.Initialize(path.c_str(), dir.Path().c_str(), "READ"), 0);
    ASSERT_EQ(other.SetDTD(dtd.c_str()), 0);
    EXPECT_EQ(other.ScanProlog(), 0) << "a is declared, so the DTD accepts it as root";

    RecordingCodec third(kKnown);
    const std::string foreign = dir.Write("foreign.xml", "<html/>");
    ASSERT_EQ(third.Initialize(foreign.c_str(), dir.Path().c_str(), "READ"), 0);
    ASSERT_EQ(third.SetDTD(dtd.c_str()), 0);
    // An undeclared element is passed over inside a document but not as root: html would otherwise
    // take everything out of the check and any foreign file would be accepted. Scan then repeats
    // the code.
    EXPECT_EQ(third.ScanProlog(), XmlWalker::kErrRootElement);
    EXPECT_EQ(third.Scan(), XmlWalker::kErrRootElement);

    // A DTD file that does not exist and one that cannot be parsed, this one for want of a closing
    // parenthesis, give the same code.
    EXPECT_EQ(third.SetDTD((dir.Path() + "/none.dtd").c_str()), XmlWalker::kErrDTD);
    const std::string bad = dir.Write("bad.dtd", "<!ELEMENT root (a*>\n");
    EXPECT_EQ(third.SetDTD(bad.c_str()), XmlWalker::kErrDTD);
}

// The DTD file itself pulls in nothing: any external entity it declares
// refuses the whole DTD; internal parameter entities are its own shorthand.
TEST_F(Fixture, ADtdThatDeclaresAnExternalEntityIsRefused)
{
    // The file exists and holds a valid declaration, so a refusal cannot come from a failed load.
    const std::string loose = dir.Write("loose.ent", "<!ELEMENT root ANY>\n");
    struct Case {
        const char* name;
        std::string dtd;
        int rc;
    };
    // The general entity is refused although nothing refers to it; the declaration is enough. In
    // the nested case &#x25; stands for the percent sign, since a plain one would begin a
    // reference within the entity's value. The external declaration thus comes into being only
    // when %decl; is expanded, and it still has to be caught.
    const Case cases[] = {
        {"external parameter entity", "<!ENTITY % ext SYSTEM \"" + loose + "\">\n%ext;\n<!ELEMENT a (#PCDATA)>\n", XmlWalker::kErrDTD},
        {"external general entity", "<!ENTITY ext SYSTEM \"" + loose + "\">\n<!ELEMENT root ANY>\n", XmlWalker::kErrDTD},
        {"unparsed entity", "<!NOTATION n SYSTEM \"n\">\n<!ENTITY ext SYSTEM \"" + loose + "\" NDATA n>\n<!ELEMENT root ANY>\n",
         XmlWalker::kErrDTD},
        {"internal parameter entity", "<!ENTITY % kids \"(a*)\">\n<!ELEMENT root %kids;>\n<!ELEMENT a (#PCDATA)>\n", 0},
        {"external parameter entity declared by an internal one",
         "<!ENTITY % decl \"<!ENTITY &#x25; ext SYSTEM '" + loose + "'>\">\n%decl;\n%ext;\n<!ELEMENT a (#PCDATA)>\n",
         XmlWalker::kErrDTD},
        {"public external parameter entity", "<!ENTITY % ext PUBLIC \"-//x//y\" \"" + loose + "\">\n%ext;\n", XmlWalker::kErrDTD},
    };
    for (const Case& c : cases) {
        RecordingCodec codec(kKnown);
        const std::string path = dir.Write("doc.xml", "<root><a/></root>");
        ASSERT_EQ(codec.Initialize(path.c_str(), dir.Path().c_str(), "READ"), 0);
        const std::string dtd = dir.Write("e.dtd", c.dtd);
        EXPECT_EQ(codec.SetDTD(dtd.c_str()), c.rc) << c.name;
        if (c.rc < 0) {
            ASSERT_GT(codec.GetErrorHandler()->GetNumberOfErrorOccured(), 0) << c.name;
            // The message has to name the entity, which is called ext in each of the refused
            // cases.
            EXPECT_NE(std::string(codec.GetErrorHandler()->GetErrorOccured(0)).find("external entity \"ext\""),
                      std::string::npos)
                << c.name << ": " << codec.GetErrorHandler()->GetErrorOccured(0);
        } else {
            EXPECT_EQ(codec.ScanProlog(), 0) << c.name;
        }
    }
}

TEST_F(Fixture, NoExternalEntityOrDocumentDtdIsLoaded)
{
    const std::string secret = "TOP-SECRET-CONTENT";
    const std::string secretFile = dir.Write("secret.txt", secret);
    // Both files exist next to the document, so a walker that did load them would bring the marker
    // text into the events instead of merely failing to find a file.
    dir.Write("own.dtd", "<!ENTITY s SYSTEM \"secret.txt\">\n<!ATTLIST a v CDATA \"" + secret + "\">\n");
    struct Case {
        const char* name;
        std::string xml;
    };
    const Case cases[] = {
        {"entity in the internal subset",
         "<!DOCTYPE root [<!ENTITY s SYSTEM \"file://" + secretFile + "\">]><root><a>x&s;y</a></root>"},
        {"internal subset beside an external DTD",
         "<!DOCTYPE root SYSTEM \"own.dtd\" [<!ENTITY s SYSTEM \"secret.txt\">]><root><a>x&s;y</a></root>"},
        {"entity and default attribute from the document's own DTD",
         "<!DOCTYPE root SYSTEM \"own.dtd\"><root><a>x&s;y</a></root>"},
        {"internal entity", "<!DOCTYPE root [<!ENTITY s \"" + secret + "\">]><root><a>x&s;y</a></root>"},
    };
    for (const Case& c : cases) {
        RecordingCodec codec(kKnown);
        codec.EnableSkipInvalidElement();
        const std::string path = dir.Write("ent.xml", c.xml);
        ASSERT_EQ(codec.Initialize(path.c_str(), dir.Path().c_str(), "READ"), 0) << c.name;
        const int rc = codec.ReadAll();
        for (const std::string& e : codec.events)
            EXPECT_EQ(e.find(secret), std::string::npos) << c.name << ": " << e;
        // Two outcomes are accepted. Either the document is refused as not well-formed, or it is
        // read with the reference leaving nothing behind, so that x&s;y becomes "xy". Event 0 is
        // the root's start, hence index 1 for a.
        if (rc == 0) {
            EXPECT_EQ(codec.events[1], "start:a[xy]") << c.name;
        } else {
            EXPECT_EQ(rc, XmlWalker::kErrNotWellFormed) << c.name;
        }
    }
}

TEST_F(Fixture, AFileThatCannotBeOpenedGivesMinusOne)
{
    const std::string missing = dir.Path() + "/missing.xml";
    // Reading a missing file fails in Initialize already, and the later calls repeat that code
    // instead of reporting that there is no document.
    EXPECT_EQ(codec.Initialize(missing.c_str(), dir.Path().c_str(), "READ"), XmlWalker::kErrFileNotFound);
    EXPECT_EQ(codec.ScanProlog(), XmlWalker::kErrFileNotFound);
    EXPECT_EQ(codec.Scan(), XmlWalker::kErrFileNotFound);
    // Writing does not need the file to exist.
    EXPECT_EQ(codec.Initialize(missing.c_str(), dir.Path().c_str(), "write"), 0);
    EXPECT_TRUE(codec.IsWriteMode());
    // Without a catalogue in the directory the walker cannot report errors.
    EXPECT_LT(codec.Initialize(missing.c_str(), (dir.Path() + "/nowhere").c_str(), "READ"), 0);
}

// A path that names a pipe is no file to read, and must not hang the reader
// waiting for a writer.
TEST_F(Fixture, APipeIsRefusedWithoutWaiting)
{
    const std::string pipe = dir.Path() + "/pipe.xml";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Initialize takes the pipe's path without complaint; the refusal comes from ScanProlog, where
    // the file's content is needed.
    ASSERT_EQ(codec.Initialize(pipe.c_str(), dir.Path().c_str(), "READ"), 0);
    EXPECT_EQ(codec.ScanProlog(), XmlWalker::kErrFileNotFound);
}

TEST_F(Fixture, CloseFileEndsScanning)
{
    ASSERT_EQ(Open("<root><a/></root>"), 0);
    ASSERT_EQ(codec.Scan(), 0);
    // Closing in the middle of a document drops it: both calls then return kErrNoDocument, not the
    // code for a document read to its end.
    codec.CloseFile();
    EXPECT_EQ(codec.Scan(), XmlWalker::kErrNoDocument);
    EXPECT_EQ(codec.ScanProlog(), XmlWalker::kErrNoDocument);
}

TEST_F(Fixture, ScanDomBuildsTheElementTreeAndCopiesAreDeep)
{
    ASSERT_EQ(Open("<root k=\"v\">r<a>one</a><x><b>two</b></x><a/></root>"), 0);
    // Builds the tree in one call, with no Scan before it. The unknown x is in the tree as child 1
    // with its b below it, although scanning would have rejected it. Positions count from 0 within
    // the parent, so the last a is at 2.
    ASSERT_EQ(codec.ScanDOM(), 0);
    DOMTree* root = codec.GetDOMRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->GetDOMNode(), nullptr);
    EXPECT_STREQ(root->GetDOMNode()->GetNodeName(), "root");
    EXPECT_STREQ(root->GetDOMNode()->GetNodeAttributeValue("k"), "v");
    EXPECT_EQ(root->GetDOMNode()->GetContent(), "r");
    ASSERT_EQ(root->GetChildNumber(), 3);
    EXPECT_STREQ(root->GetChildTree(1)->GetDOMNode()->GetNodeName(), "x");
    EXPECT_EQ(root->GetChildTree(1)->GetChildTree(0)->GetDOMNode()->GetContent(), "two");
    EXPECT_EQ(root->GetChildTree(2)->GetPosition(), 2);

    DOMTree copy(*root);
    ASSERT_EQ(copy.GetChildNumber(), 3);
    // The copy must own separate trees and nodes, and its children must name the copy as parent. A
    // child that still pointed at the original's root would lead a caller back into the wrong
    // tree.
    EXPECT_NE(copy.GetChildTree(1), root->GetChildTree(1));
    EXPECT_NE(copy.GetDOMNode(), root->GetDOMNode());
    EXPECT_EQ(copy.GetChildTree(1)->GetParent(), &copy);
    EXPECT_EQ(copy.GetChildTree(1)->GetChildTree(0)->GetDOMNode()->GetContent(), "two");
    DOMTree assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetChildTree(2)->GetPosition(), 2);
}

TEST_F(Fixture, ProcessExceptionUsesTheCatalogueText)
{
    ASSERT_EQ(Open("<root/>"), 0);
    ErrorHandler* errors = codec.GetErrorHandler();
    // Loads the catalogue block for offset 9, the number in the Offset line that ScratchDir
    // writes. The same offset is then passed to ProcessException.
    ASSERT_EQ(errors->GetErrorList(9), 0);
    // The result tells the caller how to go on: 1 for a listed error without STOP, 0 for one
    // marked STOP and -1 for a code the catalogue does not list. All three are recorded, and the
    // last still carries the document's name.
    EXPECT_EQ(codec.ProcessException(-38, 9, "doc.xml"), 1);
    EXPECT_EQ(codec.ProcessException(-40, 9, "doc.xml"), 0);
    EXPECT_EQ(codec.ProcessException(-77, 9, "doc.xml"), -1);
    ASSERT_EQ(errors->GetNumberOfErrorOccured(), 3);
    EXPECT_STREQ(errors->GetErrorOccured(0), "Unknown element. (doc.xml)");
    EXPECT_NE(std::string(errors->GetErrorOccured(2)).find("doc.xml"), std::string::npos);
}

TEST(XmlWalkerHelpers, WhiteSpaceDigitsAndWorkingDir)
{
    for (const char c : std::string(" \t\r\n"))
        EXPECT_TRUE(XmlWalker::IsWhiteSpace(c));
    EXPECT_FALSE(XmlWalker::IsWhiteSpace('x'));
    EXPECT_FALSE(XmlWalker::IsWhiteSpace('\0'));
    EXPECT_TRUE(XmlWalker::IsDigit('0'));
    EXPECT_TRUE(XmlWalker::IsDigit('9'));
    EXPECT_FALSE(XmlWalker::IsDigit('a'));

    XmlWalker walker;
    EXPECT_EQ(walker.GetWorkingDir(), nullptr);
    const std::string tmp = fs::temp_directory_path().string();
    EXPECT_EQ(walker.SetWorkingDir(tmp.c_str()), 0);
    EXPECT_STREQ(walker.GetWorkingDir(), tmp.c_str());
    // A directory that does not exist is refused and the earlier setting stays. A null pointer is
    // no error; it clears the setting, and GetWorkingDir gives null again as it did at first.
    EXPECT_EQ(walker.SetWorkingDir("/no/such/dir"), -1);
    EXPECT_STREQ(walker.GetWorkingDir(), tmp.c_str());
    EXPECT_EQ(walker.SetWorkingDir(nullptr), 0);
    EXPECT_EQ(walker.GetWorkingDir(), nullptr);
}

TEST(XmlEscapeTest, EscapesMarkupQuotesAndCarriageReturns)
{
    // In text only CR among the white space becomes a reference, because a parser would otherwise
    // change it. LF and tab come through a parser unharmed and stay readable.
    EXPECT_EQ(platform::XmlEscape("a&b<c>d\"e'f\r\n\tg"), "a&amp;b&lt;c&gt;d&quot;e&apos;f&#13;\n\tg");
    // For attribute values CR, LF and tab all become references, 13, 10 and 9, since a parser
    // would turn the raw characters into spaces.
    EXPECT_EQ(platform::XmlEscape("\r\n\t", true), "&#13;&#10;&#9;");
    EXPECT_EQ(platform::XmlEscape("\x80\xff plain"), "\x80\xff plain");
}

} // namespace

namespace {

// Everything a scan hands out, one line an item, with its line number; the
// elements named skip are rejected and passed over.
std::vector<std::string> ScanEverything(RecordingCodec& codec, int& rc)
{
    std::vector<std::string> items;
    // Runs until a negative code and leaves that code in rc, so the caller can tell the regular
    // end, kErrEndOfDocument, from a failure. There is no bound on the number of scans as in
    // ReadAll, because the large document needs more than ReadAll allows.
    for (rc = codec.Scan(); rc >= 0; rc = codec.Scan()) {
        // Taken straight after the scan and before Skip moves the walker on, so a skipped element
        // is listed with the line the scan gave for it.
        const std::string line = " @" + std::to_string(codec.GetLineNumber());
        if (rc == 2 && codec.GetStartTag() != nullptr) {
            items.push_back("skip:" + std::string(codec.GetStartTag()->GetNodeName()) + line);
            if ((rc = codec.Skip(codec.GetStartTag())) < 0)
                break;
        } else if (const XMLNode* n = codec.GetStartTag() ? codec.GetStartTag() : codec.GetEmptyTag()) {
            std::string text = (codec.GetStartTag() ? "start:" : "empty:") + std::string(n->GetNodeName());
            for (const auto& [name, value] : n->GetAttributes())
                text += " " + name + "=" + value;
            items.push_back(text + " [" + codec.Content() + "]" + line);
        } else if (const XMLNode* e = codec.GetEndTag()) {
            // An end tag also carries the attributes of its start tag, so they are listed here
            // too; across many blocks this shows that an end is still matched with the right
            // start.
            std::string text = "end:" + std::string(e->GetNodeName());
            for (const auto& [name, value] : e->GetAttributes())
                text += " " + name + "=" + value;
            items.push_back(text + line);
        } else if (codec.GetCDSect() != nullptr) {
            items.push_back("cdata:" + RecordingCodec::Text(codec.GetCDSect()) + line);
        }
    }
    return items;
}

} // namespace

// The scan reads the file block by block after the check has read it whole:
// elements, texts and sections that run across blocks come out as from a
// small file, the texts of elements that hold elements ready at their start.
TEST_F(Fixture, ADocumentOfManyBlocksIsScannedAsAWhole)
{
    std::string xml = "<?xml version='1.0'?>\r\n<root k='r&gt;'>\r\n";
    // The root's text is known at its start tag although it is spread over the whole file. It has
    // 3005 line ends: 1 after the root's tag, 3000 after the a elements, and 1 each after the
    // section, the long b, skipped and the last b. Each CR LF is read as one LF.
    std::vector<std::string> expected = {"start:root k=r> [" + std::string(3005, '\n') + "] @2"};
    int line = 3;
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        xml += "<a n='" + n + "' v=\"x>y\">&#65;<b>" + n + "&amp;</b>\r\n</a>\r\n";
        expected.push_back("start:a n=" + n + " v=x>y [A\n] @" + std::to_string(line));
        expected.push_back("start:b [" + n + "&] @" + std::to_string(line));
        expected.push_back("end:b @" + std::to_string(line));
        expected.push_back("end:a n=" + n + " v=x>y @" + std::to_string(line + 1));
        line += 2;
    }
    // A section of 200,000 bytes with its CR LF line ends, then a text of
    // 300,000 bytes, then an element of some blocks passed over.
    std::string section, sectionRead;
    // A row is 7 bytes in the file and 6 as read, because CR LF becomes LF. A block boundary can
    // therefore fall between the CR and the LF, which must still give one line end.
    for (int i = 0; i < 20000; ++i) {
        section += "row " + std::to_string(i % 10) + "\r\n";
        sectionRead += "row " + std::to_string(i % 10) + "\n";
    }
    xml += "<![CDATA[" + section + "]]>\r\n";
    // The section is reported with the line on which it ends, so its 20,000 line ends are added
    // before the expected item is made: 6003 + 20000 = 26003.
    line += 20000;
    expected.push_back("cdata:" + sectionRead + " @" + std::to_string(line));
    ++line;
    const std::string longText(300000, 't');
    xml += "<b>" + longText + "</b>\r\n<skipped>" + std::string(200000, ' ') + "<a>x</a></skipped>\r\n<b/>\r\n</root>\r\n";
    expected.push_back("start:b [" + longText + "] @" + std::to_string(line));
    expected.push_back("end:b @" + std::to_string(line));
    expected.push_back("skip:skipped @" + std::to_string(line + 1));
    expected.push_back("empty:b [] @" + std::to_string(line + 2));
    expected.push_back("end:root k=r> @" + std::to_string(line + 3));
    ASSERT_GT(xml.size(), std::size_t{8} * 65536);   // many blocks of the reader

    ASSERT_EQ(Open(xml), 0);
    ASSERT_EQ(codec.ScanProlog(), 0);
    int rc = 0;
    const std::vector<std::string> items = ScanEverything(codec, rc);
    EXPECT_EQ(rc, XmlWalker::kErrEndOfDocument);
    // The sizes have to agree before the items are compared by index. The first difference stops
    // the test, which keeps thousands of shifted items from being printed.
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        ASSERT_EQ(items[i], expected[i]) << "item " << i;
}

// A file changed between the check and the scan is not handed out as if
// it were the one checked: the scan fails before the document's end.
TEST_F(Fixture, AFileChangedBetweenTheReadsFailsTheScanBeforeItsEnd)
{
    std::string xml = "<root>";
    // Makes the file long enough that the scan hands out many items before it comes to the changed
    // byte near the end.
    for (int i = 0; i < 20000; ++i)
        xml += "<a>text</a>";
    xml += "</root>";
    ASSERT_EQ(Open(xml), 0);
    ASSERT_EQ(codec.ScanProlog(), 0);
    {
        // Opened for both input and output so that the file is not truncated. The enclosing braces
        // close the stream, which puts the byte in the file before the scan starts.
        std::fstream f(dir.Path() + "/doc.xml", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(xml.size() - 20));
        f.put('T');   // "text" becomes "Text", the size stays
    }
    int rc = 0;
    const std::vector<std::string> items = ScanEverything(codec, rc);
    // The items already handed out stay with the caller, so the failure has to come before the
    // root's end tag: a codec that takes that tag as the sign of a complete document must not see
    // it.
    EXPECT_EQ(rc, XmlWalker::kErrNotWellFormed);
    ASSERT_FALSE(items.empty());
    // rfind with position 0 tests only the start of the string, so npos means that the last item
    // is not the root's end.
    EXPECT_EQ(items.back().rfind("end:root", 0), std::string::npos) << items.back();
    ErrorHandler* errors = codec.GetErrorHandler();
    ASSERT_GT(errors->GetNumberOfErrorOccured(), 0);
    EXPECT_NE(std::string(errors->GetErrorOccured(errors->GetNumberOfErrorOccured() - 1)).find("changed while it was read"),
              std::string::npos);
}
