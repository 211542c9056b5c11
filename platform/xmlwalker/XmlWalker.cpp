#include "platform/xmlwalker/XmlWalker.h"

#include <libxml/SAX2.h>
#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "base/Crc.h"
#include "base/FileStamp.h"
#include "base/WholeFile.h"
#include "platform/xmlwalker/XmlEscape.h"

namespace {

bool EqualsAsciiNoCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return *a == *b;
}

// The file's bytes are 8-bit text whatever the document declares: each byte
// becomes the code point of its value. XML 1.0 has no place for the control
// characters other than tab and line ends, which data files can carry in
// their comments (a fuse file's STX and ETX), so they travel as private-use
// code points U+E001 to U+E01F and come back as the bytes they were.
constexpr unsigned kControlBase = 0xE000;

// The content buffer's first size, and the largest one kept between texts.
constexpr int kFirstContent = 256;
constexpr int kKeptContent = 1 << 16;

bool IsCarriedControl(unsigned char b)
{
    return b != 0 && b < 0x20 && b != '\t' && b != '\n' && b != '\r';
}

std::string BytesToUtf8(const std::string& bytes, std::size_t offset)
{
    std::string out;
    out.reserve(bytes.size() - offset + (bytes.size() - offset) / 8);
    std::size_t plain = offset;   // start of the run of bytes copied as they are
    for (std::size_t i = offset; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x20 && b < 0x80)
            continue;
        out.append(bytes, plain, i - plain);
        plain = i + 1;
        if (b >= 0x80) {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        } else if (IsCarriedControl(b)) {
            const unsigned cp = kControlBase + b;
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
    out.append(bytes, plain, bytes.size() - plain);
    return out;
}

// Whether the bytes need BytesToUtf8 at all: most files are plain ASCII
// text and go to the parser as they are. Sixteen bytes at a time where the
// CPU has SSE2 (every x86-64 does).
bool NeedsUtf8(const std::string& bytes, std::size_t offset)
{
    const char* p = bytes.data() + offset;
    const char* const end = bytes.data() + bytes.size();
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20), tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n'),
                  cr = _mm_set1_epi8('\r'), nul = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bytes of 0x80 and above compare as negative, so "below 0x20"
        // catches them too; the allowed control bytes are then taken out.
        __m128i odd = _mm_cmplt_epi8(v, space);
        odd = _mm_andnot_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)),
                                            _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, nul))),
                               odd);
        if (_mm_movemask_epi8(odd) != 0)
            return true;
    }
#endif
    for (; p < end; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if (b >= 0x80 || IsCarriedControl(b))
            return true;
    }
    return false;
}

// libxml2 hands out UTF-8: every code point below 256, and each carried
// control character, goes back to the byte it came from. A character
// reference above 255 has no byte of its own and stays in UTF-8.
void AppendBytes(std::string& out, const xmlChar* text, std::size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + length;
    while (p < end) {
        // Plain ASCII, the bulk of every file, goes over in runs.
        const unsigned char* run = p;
        while (p < end && *p < 0x80)
            ++p;
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        if (p == end)
            break;
        const unsigned char c = *p;
        const std::ptrdiff_t left = end - p;
        if ((c == 0xC2 || c == 0xC3) && left >= 2 && (p[1] & 0xC0) == 0x80) {
            out.push_back(static_cast<char>(((c & 0x03) << 6) | (p[1] & 0x3F)));
            p += 2;
        } else if (c == 0xEE && left >= 3 && p[1] == 0x80 && p[2] > 0x80 && p[2] < 0xA0 && IsCarriedControl(p[2] - 0x80)) {
            out.push_back(static_cast<char>(p[2] - 0x80));
            p += 3;
        } else {
            out.push_back(static_cast<char>(c));
            ++p;
        }
    }
}

void AppendBytes(std::string& out, const xmlChar* text)
{
    if (text != nullptr)
        AppendBytes(out, text, std::strlen(reinterpret_cast<const char*>(text)));
}

std::string ToBytes(const xmlChar* text)
{
    std::string out;
    AppendBytes(out, text);
    return out;
}

std::unique_ptr<BByteBuffer> MakeBuffer(std::string_view bytes)
{
    // One block holds the whole text, so readers can walk it in one piece.
    auto buffer = std::make_unique<BByteBuffer>(bytes.empty() ? 1 : static_cast<int>(bytes.size()));
    bkit::AppendBytes(buffer.get(), bytes.data(), bytes.size());
    return buffer;
}

void InitLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// Collects the first message libxml2 reports while a parser runs. Messages
// may also be ranked: one reported while now is lower takes the place of
// the one kept (so that checks made out of document order keep the message
// of the earliest element).
struct ErrorSink {
    std::string first;
    std::uint32_t at = UINT32_MAX;   // the rank of the message kept
    std::uint32_t now = 0;
    static void OnError(void* data, xmlErrorPtr error)
    {
        auto* sink = static_cast<ErrorSink*>(data);
        if (sink == nullptr || error == nullptr || (!sink->first.empty() && sink->now >= sink->at))
            return;
        sink->at = sink->now;
        std::string message = error->message != nullptr ? error->message : "unknown error";
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();
        int line = error->line;
        // A validity error names the node; its line counts beyond 65535 too.
        if (error->node != nullptr) {
            const long nodeLine = xmlGetLineNo(static_cast<const xmlNode*>(error->node));
            if (nodeLine > 0)
                line = static_cast<int>(nodeLine);
        }
        sink->first = "line " + std::to_string(line) + ": " + message;
    }
};

// Silences libxml2's global error output for the parsers started on this
// thread while it lives, and routes their messages into a sink.
class ScopedErrorRoute {
public:
    explicit ScopedErrorRoute(ErrorSink* sink)
        : m_oldFunc(xmlStructuredError), m_oldCtx(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(sink, &ErrorSink::OnError);
    }
    ~ScopedErrorRoute() { xmlSetStructuredErrorFunc(m_oldCtx, m_oldFunc); }
    ScopedErrorRoute(const ScopedErrorRoute&) = delete;
    ScopedErrorRoute& operator=(const ScopedErrorRoute&) = delete;

private:
    xmlStructuredErrorFunc m_oldFunc;
    void* m_oldCtx;
};

bkit::WholeFile ReadWholeFile(const std::string& path, std::string& out)
{
    return bkit::ReadRegularFile(path, out, bkit::kMaxDocumentFile);
}

bool CanRead(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    // Non-blocking: a pipe without a writer must not hang the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Loading the suite's DTD reads nothing else: a DTD that declares an
// external entity (of any kind) is refused before the entity can be
// referenced and loaded. Internal entities, the usual shorthand of a DTD,
// stay.
struct DtdLoad {
    std::string refused;   // name of the first external entity met
};
thread_local DtdLoad* t_dtdLoad = nullptr;

void RefuseExternal(void* ctx, const xmlChar* name)
{
    if (t_dtdLoad != nullptr && t_dtdLoad->refused.empty())
        t_dtdLoad->refused = name != nullptr ? ToBytes(name) : std::string("?");
    auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
    if (ctxt != nullptr) {
        ctxt->wellFormed = 0;
        xmlStopParser(ctxt);
    }
}

void OnDtdEntityDecl(void* ctx, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                     xmlChar* content)
{
    if (type == XML_INTERNAL_GENERAL_ENTITY || type == XML_INTERNAL_PARAMETER_ENTITY) {
        xmlSAX2EntityDecl(ctx, name, type, publicId, systemId, content);
        return;
    }
    RefuseExternal(ctx, name);
}

void OnDtdUnparsedEntityDecl(void* ctx, const xmlChar* name, const xmlChar*, const xmlChar*, const xmlChar*)
{
    RefuseExternal(ctx, name);
}

xmlParserInputPtr ResolveNothing(void*, const xmlChar*, const xmlChar*)
{
    return nullptr;
}

// Checks the document against the DTD alone: declarations the document
// makes in its own internal subset take no part.
bool ValidAgainst(xmlDoc* doc, xmlDtd* dtd, ErrorSink& sink)
{
    std::unique_ptr<xmlValidCtxt, decltype(&xmlFreeValidCtxt)> vctxt(xmlNewValidCtxt(), &xmlFreeValidCtxt);
    if (!vctxt)
        throw std::bad_alloc();
    ScopedErrorRoute route(&sink);
    xmlDtd* const ownSubset = doc->intSubset;
    doc->intSubset = nullptr;
    const int valid = xmlValidateDtd(vctxt.get(), doc, dtd);
    doc->intSubset = ownSubset;
    return valid == 1;
}

// The document as the codecs scan it: its tags and CDATA sections in order,
// each with its name, attributes and text, in a few flat arrays. The reading
// pass fills them as the parser goes and the scan takes them out, so that
// they hold a stretch of the document, never the whole of a large one.
struct Item {
    enum Kind : std::uint8_t { kStart, kEmpty, kEnd, kCData };
    Kind kind;
    std::uint32_t name = 0, nameLength = 0;   // in the document's names
    std::uint32_t attrs = 0, attrCount = 0;   // in the attribute table
    std::uint32_t text = 0, textLength = 0;   // the direct text (start, empty), the section (CDATA)
    std::uint32_t line = 0;                   // where the parser stood when it met the item
};

struct ItemAttr {
    std::uint32_t name, nameLength, value, valueLength;
};

struct Items {
    std::string arena;
    std::vector<Item> items;
    std::vector<ItemAttr> attrs;

    std::string_view Text(std::uint32_t at, std::uint32_t length) const
    {
        return std::string_view(arena).substr(at, length);
    }
    // Appends what fill writes to the arena; its place.
    template <typename Fill>
    std::pair<std::uint32_t, std::uint32_t> Add(Fill fill)
    {
        const std::size_t at = arena.size();
        fill(arena);
        if (arena.size() > UINT32_MAX)
            throw std::bad_alloc();   // beyond what the offsets can hold
        return {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(arena.size() - at)};
    }
    // Keeps the items from `from` on, with their texts, and drops the rest.
    void DropBefore(std::size_t from)
    {
        if (from >= items.size()) {
            items.clear();
            attrs.clear();
            arena.clear();
            // A stretch grown for a very large text is not kept for the next.
            if (arena.capacity() > (std::size_t{1} << 20))
                std::string().swap(arena);
            return;
        }
        Items kept;
        for (std::size_t i = from; i < items.size(); ++i) {
            Item item = items[i];
            const std::uint32_t firstAttr = item.attrs;
            item.attrs = static_cast<std::uint32_t>(kept.attrs.size());
            for (std::uint32_t a = 0; a < item.attrCount; ++a) {
                ItemAttr attr = attrs[firstAttr + a];
                std::tie(attr.name, attr.nameLength) =
                    kept.Add([&](std::string& out) { out.append(Text(attr.name, attr.nameLength)); });
                std::tie(attr.value, attr.valueLength) =
                    kept.Add([&](std::string& out) { out.append(Text(attr.value, attr.valueLength)); });
                kept.attrs.push_back(attr);
            }
            std::tie(item.text, item.textLength) =
                kept.Add([&](std::string& out) { out.append(Text(item.text, item.textLength)); });
            kept.items.push_back(item);
        }
        *this = std::move(kept);
    }
};

// The direct text of each element that holds elements, found by the
// checking pass: the scan hands out such an element's start before its
// children are read, its text included. Equal texts (the indentation of
// sibling records) are kept once.
struct ContainerTexts {
    struct Entry {
        std::uint32_t item, text, length;
    };
    std::vector<Entry> entries;   // by item, once sorted
    std::string texts;
    std::unordered_map<std::string, std::uint32_t> known;

    void Add(std::uint32_t item, const std::string& text)
    {
        const auto [it, added] = known.try_emplace(text, static_cast<std::uint32_t>(texts.size()));
        if (added)
            texts += text;
        if (texts.size() > UINT32_MAX)
            throw std::bad_alloc();
        entries.push_back({item, it->second, static_cast<std::uint32_t>(text.size())});
    }
};
// A code point as the tree holds it (UTF-8), as bytes (see AppendBytes).
void AppendCodePoint(std::string& out, unsigned long code)
{
    xmlChar utf8[4];
    std::size_t n;
    if (code < 0x80) {
        utf8[0] = static_cast<xmlChar>(code);
        n = 1;
    } else if (code < 0x800) {
        utf8[0] = static_cast<xmlChar>(0xC0 | (code >> 6));
        utf8[1] = static_cast<xmlChar>(0x80 | (code & 0x3F));
        n = 2;
    } else if (code < 0x10000) {
        utf8[0] = static_cast<xmlChar>(0xE0 | (code >> 12));
        utf8[1] = static_cast<xmlChar>(0x80 | ((code >> 6) & 0x3F));
        utf8[2] = static_cast<xmlChar>(0x80 | (code & 0x3F));
        n = 3;
    } else {
        utf8[0] = static_cast<xmlChar>(0xF0 | ((code >> 18) & 0x07));
        utf8[1] = static_cast<xmlChar>(0x80 | ((code >> 12) & 0x3F));
        utf8[2] = static_cast<xmlChar>(0x80 | ((code >> 6) & 0x3F));
        utf8[3] = static_cast<xmlChar>(0x80 | (code & 0x3F));
        n = 4;
    }
    AppendBytes(out, utf8, n);
}

// An attribute value as the parser hands it to the tree builder, as the
// text the tree would hold: character references (the parser writes each
// '&' of the text as "&#38;") and the predefined entities decoded, a
// reference to any other entity left out, as the text of an attribute
// leaves out the entity nodes.
void AppendAttributeValue(std::string& out, const xmlChar* value, const xmlChar* end)
{
    while (value < end) {
        const xmlChar* amp = value;
        while (amp < end && *amp != '&')
            ++amp;
        AppendBytes(out, value, static_cast<std::size_t>(amp - value));
        if (amp == end)
            return;
        const xmlChar* semi = amp;
        while (semi < end && *semi != ';')
            ++semi;
        const std::string_view ref(reinterpret_cast<const char*>(amp + 1), static_cast<std::size_t>(semi - amp - 1));
        value = semi < end ? semi + 1 : end;
        if (!ref.empty() && ref[0] == '#') {
            const bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
            unsigned long code = 0;
            for (char c : ref.substr(hex ? 2 : 1)) {
                const int digit = (c >= '0' && c <= '9') ? c - '0'
                                  : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                                  : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
                if (digit < 0 || code > 0x10FFFF)
                    break;
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
            }
            AppendCodePoint(out, code);
            continue;
        }
        static constexpr std::pair<std::string_view, char> kPredefined[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
        for (const auto& [name, c] : kPredefined)
            if (ref == name)
                out.push_back(c);
    }
}

// How much of a checked element's children its check looks at: nothing for
// any content (and for an element the DTD names only in attribute lists),
// the child elements for mixed content, everything for element and empty
// content. The parser's tree receives no more than that.
enum class Keep : std::uint8_t { kNothing, kElements, kEverything };

Keep KeepFor(int elementType)
{
    switch (elementType) {
    case XML_ELEMENT_TYPE_MIXED:
        return Keep::kElements;
    case XML_ELEMENT_TYPE_EMPTY:
    case XML_ELEMENT_TYPE_ELEMENT:
        return Keep::kEverything;
    default:
        return Keep::kNothing;
    }
}

// One open element of the parse.
struct Frame {
    std::uint32_t item;        // the number of its item in the document
    xmlNode* node = nullptr;   // its node in the parser's tree; null when it has none
    Keep keep = Keep::kNothing;
    bool empty = false;        // written "<x/>"
    bool holdsElements = false;
    bool container = false;    // reading: its text came from the checking pass
};

// What a pass over one document keeps beside the tree it builds. The
// document is read twice: the checking pass parses it whole before the
// first item is handed out, and notes no more than the texts of the
// elements that hold elements; the reading pass then parses it again as the
// scan asks, filling the items (items set). The tree holds only what a
// check needs: without a DTD nothing, with one the elements it declares
// (undeclared ones with all they hold and undeclared attributes are no part
// of the check). When the DTD is checked element by element (check set), an
// element's children leave the tree once it is checked at its end;
// otherwise the tree is checked whole after the parse.
struct ParseState {
    ErrorSink sink;
    Items* items = nullptr;             // the reading pass: the stretch being filled
    std::uint32_t itemBase = 0;         // the number of items[0] in the document
    std::uint32_t itemCount = 0;        // items met so far
    std::uint32_t elementCount = 0;
    std::string rootName;
    std::string* names = nullptr;       // the element names met, once each
    ContainerTexts* containers = nullptr;
    std::size_t nextContainer = 0;      // reading: the next entry to meet
    // Reading: the first item the scan may not take yet (an element's start
    // until its text is known, a CDATA section that may go on), and the item
    // that closes the root.
    static constexpr std::uint32_t kNone = UINT32_MAX;
    std::uint32_t pendingStart = kNone;
    std::uint32_t closer = kNone;
    xmlDtd* dtd = nullptr;      // the DTD to check against, if any
    xmlValidCtxt* check = nullptr;
    ErrorSink invalid;
    int depth = 0;
    bool tooDeep = false;
    bool outOfMemory = false;
    bool rootDeclared = false;
    int hiddenDepth = 0;        // inside an undeclared element (and how deep)
    bool afterCData = false;    // the last thing parsed was a CDATA section
    bool cdataAfterCR = false;  // and its last character a carriage return
    bool cdataFirstSection = false;
    std::vector<Frame> frames;
    std::vector<std::string> texts;   // the direct text of each open element so far
    // Reading: the attributes of each open element that holds elements.
    std::vector<std::vector<std::pair<std::string, std::string>>> startAttrs;

    // Answers asked once per name: the parser's names are interned, so
    // equal names are equal pointers.
    struct Names {
        const void* a;
        const void* b;
        const void* c;
        bool operator==(const Names&) const = default;
    };
    struct NamesHash {
        std::size_t operator()(const Names& n) const
        {
            const auto h = [](const void* p) { return std::hash<const void*>()(p); };
            return h(n.a) ^ (h(n.b) * 31) ^ (h(n.c) * 1009);
        }
    };
    std::unordered_map<Names, const void*, NamesHash> declared;
    std::unordered_map<Names, std::pair<std::uint32_t, std::uint32_t>, NamesHash> nameAt;

    // The element's declaration in the DTD; null when it has none.
    const xmlElement* Element(const xmlChar* name, const xmlChar* prefix)
    {
        const auto [it, added] = declared.try_emplace(Names{name, prefix, nullptr}, nullptr);
        if (added)
            it->second = xmlGetDtdQElementDesc(dtd, name, prefix);
        return static_cast<const xmlElement*>(it->second);
    }
    bool AttributeDeclared(const xmlChar* element, const xmlChar* name, const xmlChar* prefix)
    {
        // Keyed apart from the elements by a non-null third name.
        const auto [it, added] = declared.try_emplace(Names{element, name, prefix != nullptr ? prefix : name}, nullptr);
        if (added)
            it->second = xmlGetDtdQAttrDesc(dtd, element, name, prefix);
        return it->second != nullptr;
    }
    // Whether the check of an element can find anything wrong: it can
    // unless the element may hold anything, has no attributes declared (so
    // none required or fixed), carries none the DTD declares, and has no
    // namespace of its own.
    bool NeedsCheck(const xmlElement* e, const xmlChar* localname, const xmlChar* prefix, int nbNamespaces,
                    int nbAttributes, const xmlChar** attributes)
    {
        if (e->etype != XML_ELEMENT_TYPE_ANY || e->attributes != nullptr || nbNamespaces != 0 || prefix != nullptr)
            return true;
        for (int i = 0; i < nbAttributes; ++i)
            if (AttributeDeclared(localname, attributes[5 * i], attributes[5 * i + 1]))
                return true;
        return false;
    }
    // The element's name in the document's names, written there once per
    // name.
    std::pair<std::uint32_t, std::uint32_t> ElementName(const xmlChar* localname, const xmlChar* prefix)
    {
        const auto [it, added] = nameAt.try_emplace(Names{localname, prefix, nullptr});
        if (added) {
            const std::size_t at = names->size();
            if (prefix != nullptr) {
                AppendBytes(*names, prefix);
                names->push_back(':');
            }
            AppendBytes(*names, localname);
            if (names->size() > UINT32_MAX)
                throw std::bad_alloc();
            it->second = {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(names->size() - at)};
        }
        return it->second;
    }
    // The item numbered n in the stretch; null when it is not there.
    Item* ItemAt(std::uint32_t n)
    {
        if (items == nullptr || n < itemBase || n - itemBase >= items->items.size())
            return nullptr;
        return &items->items[n - itemBase];
    }
    // Counts one more item; the reading pass also keeps it.
    std::uint32_t AddItem(const Item& item)
    {
        if (itemCount == kNone - 1)
            throw std::bad_alloc();   // beyond what the numbers can hold
        if (items != nullptr)
            items->items.push_back(item);
        return itemCount++;
    }
    // Whether the open element's node takes what comes now.
    bool Takes(Keep needed) const
    {
        if (frames.empty())
            return true;   // outside the root: the document's own
        const Frame& f = frames.back();
        return f.node != nullptr && (check == nullptr || f.keep >= needed);
    }
};

// Sets *data when the attribute declaration is of a linking type.
void NoteLinkingAttribute(void* payload, void* data, const xmlChar*)
{
    const auto* attr = static_cast<const xmlAttribute*>(payload);
    if (attr != nullptr && (attr->atype == XML_ATTRIBUTE_ID || attr->atype == XML_ATTRIBUTE_IDREF ||
                            attr->atype == XML_ATTRIBUTE_IDREFS))
        *static_cast<bool*>(data) = true;
}

ParseState* StateOf(void* ctx)
{
    return static_cast<ParseState*>(static_cast<xmlParserCtxt*>(ctx)->_private);
}

void Stop(xmlParserCtxt* ctxt, ParseState& state)
{
    state.outOfMemory = true;
    xmlStopParser(ctxt);
}

// The start of an element as an item: counted by the checking pass, kept
// with its attributes by the reading pass.
std::uint32_t RecordStart(ParseState& state, const xmlChar* localname, const xmlChar* prefix, int nbAttributes,
                          const xmlChar** attributes, bool empty, std::uint32_t line)
{
    Item item{empty ? Item::kEmpty : Item::kStart};
    item.line = line;
    if (state.items == nullptr) {
        if (state.elementCount == 0) {
            if (prefix != nullptr)
                state.rootName = ToBytes(prefix) + ":";
            state.rootName += ToBytes(localname);
        }
        ++state.elementCount;
        return state.AddItem(item);
    }
    ++state.elementCount;
    Items& items = *state.items;
    std::tie(item.name, item.nameLength) = state.ElementName(localname, prefix);
    item.attrs = static_cast<std::uint32_t>(items.attrs.size());
    item.attrCount = static_cast<std::uint32_t>(nbAttributes);
    for (int i = 0; i < nbAttributes; ++i) {
        const xmlChar* const* a = attributes + 5 * i;   // name, prefix, URI, value, end of value
        ItemAttr attr{};
        std::tie(attr.name, attr.nameLength) = items.Add([&](std::string& out) {
            if (a[1] != nullptr) {
                AppendBytes(out, a[1]);
                out.push_back(':');
            }
            AppendBytes(out, a[0]);
        });
        std::tie(attr.value, attr.valueLength) = items.Add([&](std::string& out) { AppendAttributeValue(out, a[3], a[4]); });
        items.attrs.push_back(attr);
    }
    const std::uint32_t n = state.AddItem(item);
    // An element that holds elements has its text from the checking pass
    // and is ready at once; any other is ready at its end, which follows
    // with no element between.
    ContainerTexts& containers = *state.containers;
    while (state.nextContainer < containers.entries.size() && containers.entries[state.nextContainer].item < n)
        ++state.nextContainer;   // the file changed: the end of the read tells
    if (state.nextContainer < containers.entries.size() && containers.entries[state.nextContainer].item == n) {
        const ContainerTexts::Entry& e = containers.entries[state.nextContainer++];
        Item& kept = *state.ItemAt(n);
        std::tie(kept.text, kept.textLength) = items.Add(
            [&](std::string& out) { out.append(std::string_view(containers.texts).substr(e.text, e.length)); });
    } else if (state.pendingStart == ParseState::kNone) {
        state.pendingStart = n;
    }
    return n;
}

std::uint32_t LineOf(const xmlParserCtxt* ctxt)
{
    return ctxt->input != nullptr && ctxt->input->line > 0 ? static_cast<std::uint32_t>(ctxt->input->line) : 0;
}

// The start of an element: its item, the nesting depth (a document nested
// too deep is stopped at once) and, with a DTD, its node in the tree when
// the check needs it.
void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                    int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                    const xmlChar** attributes)
{
    auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
    ParseState& state = *StateOf(ctx);
    if (++state.depth > XmlWalker::kMaxElementDepth) {
        state.tooDeep = true;
        xmlStopParser(ctxt);
        return;
    }
    state.afterCData = false;
    // An element written as an empty-element tag ("<x/>") is told from one
    // written with a start and an end tag ("<x></x>"), as codecs treat the
    // two apart: the parser still stands on the tag's end here.
    const bool empty = ctxt->input != nullptr && ctxt->input->cur != nullptr && ctxt->input->cur[0] == '/' &&
                       ctxt->input->cur[1] == '>';
    try {
        bool build = false;
        int type = -1;
        if (state.dtd != nullptr) {
            if (state.hiddenDepth > 0) {
                ++state.hiddenDepth;
            } else {
                const xmlElement* e = state.Element(localname, prefix);
                type = e != nullptr ? static_cast<int>(e->etype) : -1;
                if (state.frames.empty()) {
                    state.rootDeclared = e != nullptr;   // the root is never passed over
                    build = true;
                } else if (e == nullptr) {
                    state.hiddenDepth = 1;
                } else if (state.check == nullptr) {
                    build = true;   // the whole tree is checked
                } else {
                    // Element by element, a node is made only where a check
                    // looks at it: its own, or its parent's.
                    const Frame& parent = state.frames.back();
                    build = (parent.node != nullptr && parent.keep != Keep::kNothing) ||
                            state.NeedsCheck(e, localname, prefix, nbNamespaces, nbAttributes, attributes);
                }
            }
        }
        if (!state.frames.empty())
            state.frames.back().holdsElements = true;
        Frame frame{RecordStart(state, localname, prefix, nbAttributes, attributes, empty, LineOf(ctxt))};
        frame.empty = empty;
        frame.container = state.items != nullptr && frame.item != state.pendingStart;
        if (build) {
            xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted,
                                  attributes);
            xmlNode* node = ctxt->node;
            if (node == nullptr || node->name != localname) {
                Stop(ctxt, state);   // the tree builder could not add it
                return;
            }
            for (xmlAttr* a = node->properties; a != nullptr;) {
                xmlAttr* next = a->next;
                if (!state.AttributeDeclared(node->name, a->name, a->ns != nullptr ? a->ns->prefix : nullptr))
                    xmlRemoveProp(a);
                a = next;
            }
            frame.node = node;
            frame.keep = KeepFor(type);
        }
        state.frames.push_back(frame);
        if (state.texts.size() < state.frames.size())
            state.texts.resize(state.frames.size());
        state.texts[state.frames.size() - 1].clear();
        if (frame.container) {
            if (state.startAttrs.size() < state.frames.size())
                state.startAttrs.resize(state.frames.size());
            auto& attrs = state.startAttrs[state.frames.size() - 1];
            attrs.clear();
            const Item& item = *state.ItemAt(frame.item);
            for (std::uint32_t i = 0; i < item.attrCount; ++i) {
                const ItemAttr& a = state.items->attrs[item.attrs + i];
                attrs.emplace_back(state.items->Text(a.name, a.nameLength), state.items->Text(a.value, a.valueLength));
            }
        }
    } catch (const std::bad_alloc&) {
        Stop(ctxt, state);
    }
}

// What the check of the whole tree does for one element: the element against
// its declaration (its content, with the children it has when it ends), its
// attributes and its namespace declarations, against the DTD alone. Done as
// each element ends, the tree never has to be held whole; the message kept
// is that of the earliest element in the document, as the check of the whole
// tree in document order would report it first.
void CheckElement(ParseState& state, xmlDoc* doc, xmlNode* node, std::uint32_t position)
{
    ScopedErrorRoute route(&state.invalid);
    state.invalid.now = position;
    xmlDtd* const ownInternal = doc->intSubset;
    xmlDtd* const ownExternal = doc->extSubset;
    doc->intSubset = nullptr;
    doc->extSubset = state.dtd;
    xmlValidateOneElement(state.check, doc, node);
    for (xmlAttr* a = node->properties; a != nullptr; a = a->next) {
        xmlChar* value = xmlNodeListGetString(doc, a->children, 0);
        xmlValidateOneAttribute(state.check, doc, node, a, value);
        xmlFree(value);
    }
    for (xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next)
        xmlValidateOneNamespace(state.check, doc, node, node->ns != nullptr ? node->ns->prefix : nullptr, ns, ns->href);
    doc->intSubset = ownInternal;
    doc->extSubset = ownExternal;
}

// The end of an element: the checking pass notes the direct text of an
// element that holds elements; the reading pass puts the text into the
// start item of any other and gives the end an item of its own. Checked
// element by element, its node is checked and its children leave the tree,
// and the node itself goes at once when its parent's check does not look at
// its children.
void OnEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri)
{
    auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
    ParseState& state = *StateOf(ctx);
    if (state.frames.empty())
        return;
    const Frame frame = state.frames.back();
    state.afterCData = false;
    if (!state.tooDeep && !state.outOfMemory) {
        try {
            const std::string& text = state.texts[state.frames.size() - 1];
            if (state.items == nullptr) {
                if (frame.holdsElements)
                    state.containers->Add(frame.item, text);
                if (!frame.empty)
                    state.AddItem(Item{Item::kEnd});
            } else {
                Item* begin = state.ItemAt(frame.item);
                if (!frame.empty && begin != nullptr) {
                    if (!frame.container)
                        std::tie(begin->text, begin->textLength) =
                            state.items->Add([&](std::string& out) { out.append(text); });
                    Item end = *begin;
                    end.kind = Item::kEnd;
                    end.line = LineOf(ctxt);
                    end.text = end.textLength = 0;
                    state.AddItem(end);
                } else if (!frame.empty) {
                    // The start went out before its end (only an element
                    // that holds elements does): the end is named alike and
                    // carries the same attributes.
                    Item end{Item::kEnd};
                    std::tie(end.name, end.nameLength) = state.ElementName(localname, prefix);
                    end.line = LineOf(ctxt);
                    Items& items = *state.items;
                    const auto& attrs = state.startAttrs[state.frames.size() - 1];
                    end.attrs = static_cast<std::uint32_t>(items.attrs.size());
                    end.attrCount = static_cast<std::uint32_t>(attrs.size());
                    for (const auto& attr : attrs) {
                        ItemAttr a{};
                        std::tie(a.name, a.nameLength) = items.Add([&](std::string& out) { out.append(attr.first); });
                        std::tie(a.value, a.valueLength) = items.Add([&](std::string& out) { out.append(attr.second); });
                        items.attrs.push_back(a);
                    }
                    state.AddItem(end);
                }
                if (frame.item == state.pendingStart)
                    state.pendingStart = ParseState::kNone;
            }
            if (state.frames.size() == 1)
                state.closer = state.itemCount - 1;
        } catch (const std::bad_alloc&) {
            Stop(ctxt, state);
        }
    }
    state.frames.pop_back();
    if (state.hiddenDepth > 0)
        --state.hiddenDepth;
    --state.depth;
    if (frame.node == nullptr)
        return;
    if (state.check != nullptr && !state.outOfMemory) {
        CheckElement(state, ctxt->myDoc, frame.node, frame.item);
        xmlFreeNodeList(frame.node->children);
        frame.node->children = frame.node->last = nullptr;
    }
    xmlSAX2EndElementNs(ctx, localname, prefix, uri);
    if (state.check != nullptr && !state.frames.empty() && state.frames.back().node != nullptr &&
        state.frames.back().keep == Keep::kNothing) {
        // The parent's node takes no text (see Takes), so the tree builder
        // will not look for this one as the last child to join text to.
        xmlUnlinkNode(frame.node);
        xmlFreeNode(frame.node);
    }
}

void OnCharacters(void* ctx, const xmlChar* text, int len)
{
    ParseState& state = *StateOf(ctx);
    if (state.frames.empty())
        return;   // blanks around the root
    state.afterCData = false;
    try {
        AppendBytes(state.texts[state.frames.size() - 1], text, static_cast<std::size_t>(len));
    } catch (const std::bad_alloc&) {
        Stop(static_cast<xmlParserCtxt*>(ctx), state);
        return;
    }
    if (state.Takes(Keep::kEverything))
        xmlSAX2Characters(ctx, text, len);
}

// A CDATA section, as one item; sections that follow each other directly
// make one item, as the tree builder makes them one node.
void OnCDataBlock(void* ctx, const xmlChar* value, int len)
{
    ParseState& state = *StateOf(ctx);
    try {
        const bool more = state.afterCData && state.ItemAt(state.itemCount - 1) != nullptr;
        if (!state.afterCData) {
            state.AddItem(Item{Item::kCData});
            state.cdataAfterCR = false;
        }
        if (Items* items = state.items) {
            Item& item = items->items.back();
            const bool inPlace = more && item.text + item.textLength == items->arena.size();
            std::string joined(more && !inPlace ? items->Text(item.text, item.textLength) : std::string_view());
            std::string& out = inPlace ? items->arena : joined;
            // Line ends as the parser gives them in a section read whole:
            // CR LF and a lone CR each become LF, also where the parser's
            // pieces part them.
            const std::size_t from = out.size();
            AppendBytes(out, value, static_cast<std::size_t>(len));
            std::size_t to = from;
            for (std::size_t i = from; i < out.size(); ++i) {
                const char c = out[i];
                if (c == '\n' && state.cdataAfterCR) {
                    state.cdataAfterCR = false;
                    continue;
                }
                state.cdataAfterCR = c == '\r';
                out[to++] = c == '\r' ? '\n' : c;
            }
            out.resize(to);
            if (inPlace)
                item.textLength = static_cast<std::uint32_t>(items->arena.size() - item.text);
            else
                std::tie(item.text, item.textLength) = items->Add([&](std::string& o) { o.append(joined); });
            // The parser hands a long section over in pieces, each before
            // it passes over its lines: the item's line is the one after the
            // first section of the run, as where a section comes whole.
            const auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
            const auto* v = reinterpret_cast<const char*>(value);
            const xmlChar* base = ctxt->input != nullptr ? ctxt->input->base : nullptr;
            const bool sectionBegins =
                base != nullptr && value >= base && value - base >= 9 && std::memcmp(v - 9, "<![CDATA[", 9) == 0;
            if (!more)
                state.cdataFirstSection = true;
            else if (sectionBegins)
                state.cdataFirstSection = false;
            if (state.cdataFirstSection)
                item.line = LineOf(ctxt) + static_cast<std::uint32_t>(std::count(v, v + len, '\n'));
        }
        state.afterCData = true;
    } catch (const std::bad_alloc&) {
        Stop(static_cast<xmlParserCtxt*>(ctx), state);
        return;
    }
    if (state.Takes(Keep::kEverything))
        xmlSAX2CDataBlock(ctx, value, len);
}

void OnComment(void* ctx, const xmlChar* value)
{
    ParseState& state = *StateOf(ctx);
    state.afterCData = false;
    if (state.Takes(Keep::kEverything))
        xmlSAX2Comment(ctx, value);
}

void OnProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data)
{
    ParseState& state = *StateOf(ctx);
    state.afterCData = false;
    if (state.Takes(Keep::kEverything))
        xmlSAX2ProcessingInstruction(ctx, target, data);
}

void OnReference(void* ctx, const xmlChar* name)
{
    ParseState& state = *StateOf(ctx);
    state.afterCData = false;
    if (state.Takes(Keep::kEverything))
        xmlSAX2Reference(ctx, name);
}

} // namespace

// ---------------------------------------------------------------- XMLNode

// Refills a node from an item in place: its texts keep their storage, so
// that scanning element after element allocates nothing once the texts have
// room.
struct XmlNodeFill {
    static void Fill(XMLNode& out, const std::string& names, const Items& items, const Item& item)
    {
        out.m_code = 0;
        out.m_name.assign(std::string_view(names).substr(item.name, item.nameLength));
        out.m_attributes.resize(item.attrCount);
        for (std::uint32_t i = 0; i < item.attrCount; ++i) {
            const ItemAttr& a = items.attrs[item.attrs + i];
            out.m_attributes[i].first.assign(items.Text(a.name, a.nameLength));
            out.m_attributes[i].second.assign(items.Text(a.value, a.valueLength));
        }
    }
};

XMLNode::~XMLNode() = default;

const char* XMLNode::GetNodeAttributeValue(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (const auto& [key, value] : m_attributes)
        if (key == name)
            return value.c_str();
    return nullptr;
}

int XMLNode::GetNodeAttributeEnumValue(const char* name) const
{
    const char* value = GetNodeAttributeValue(name);
    return value != nullptr && EqualsAsciiNoCase(value, "TRUE") ? 1 : 0;
}

void XMLNode::AddAttribute(std::string name, std::string value)
{
    m_attributes.emplace_back(std::move(name), std::move(value));
}

void XMLNode::Clear()
{
    m_name.clear();
    m_attributes.clear();
    m_code = 0;
}

// ---------------------------------------------------------------- DOMNode

DOMNode::DOMNode(const DOMNode& other) : BObject(other), m_node(other.m_node), m_content(other.m_content) {}

DOMNode& DOMNode::operator=(const DOMNode& other)
{
    m_node = other.m_node;
    m_content = other.m_content;
    return *this;
}

DOMNode::~DOMNode() = default;

// ---------------------------------------------------------------- DOMTree

DOMTree::DOMTree(const DOMTree& other) : BTree()
{
    CopyFrom(other);
}

DOMTree& DOMTree::operator=(const DOMTree& other)
{
    if (this != &other) {
        DeleteAll();
        CopyFrom(other);
    }
    return *this;
}

DOMTree::~DOMTree()
{
    DeleteAll();
}

DOMNode* DOMTree::GetDOMNode() const
{
    return dynamic_cast<DOMNode*>(GetTreeNode());
}

DOMTree* DOMTree::AppendChild(const DOMNode& payload)
{
    auto child = std::make_unique<DOMTree>();
    child->SetTreeNode(new DOMNode(payload));
    DOMTree* raw = child.release();
    InsertChildNode(-1, raw);
    return raw;
}

DOMTree* DOMTree::GetChildTree(int position) const
{
    return dynamic_cast<DOMTree*>(GetChildNode(position));
}

void DOMTree::CopyFrom(const DOMTree& other)
{
    if (const DOMNode* payload = other.GetDOMNode())
        SetTreeNode(new DOMNode(*payload));
    m_nPosition = other.m_nPosition;
    for (int i = 0; i < other.GetChildNumber(); ++i) {
        const auto* source = dynamic_cast<const DOMTree*>(other.GetChildNode(i));
        if (source == nullptr)
            continue;
        auto* copy = new DOMTree(*source);
        InsertChildNode(-1, copy);
    }
}

void DOMTree::DeleteAll()
{
    // Children are removed from the last so no renumbering walks the list.
    while (GetChildNumber() > 0) {
        BTree* child = GetChildNode(GetChildNumber() - 1);
        m_Children.Delete(GetChildNumber() - 1);
        delete child;
    }
    delete GetTreeNode();
    SetTreeNode(nullptr);
}

namespace {

// The DTDs this process parsed, while their files stay as they were: a
// program that reads many files of one kind parses their DTD once. Checking
// a document builds the DTD's content models into it, so a kept DTD serves
// one document at a time; a reader whose DTD is out on loan parses its own.
// The store is reachable for the whole process and its DTDs are freed only
// when they make room, never at exit, as the parser may be cleaned up first.
struct KeptDtd {
    std::string path;
    bkit::FileStamp stamp;
    xmlDtd* dtd = nullptr;
    bool linksElements = false;
    bool lent = false;
};
constexpr std::size_t kKeptDtds = 16;
std::mutex g_keptDtdLock;
std::vector<KeptDtd>* g_keptDtds = nullptr;
std::atomic<unsigned long> g_dtdParses{0};

xmlDtd* BorrowDtd(const std::string& path, const bkit::FileStamp& stamp, bool& linksElements)
{
    std::lock_guard<std::mutex> hold(g_keptDtdLock);
    if (g_keptDtds == nullptr)
        return nullptr;
    for (KeptDtd& k : *g_keptDtds) {
        if (!k.lent && k.path == path && k.stamp.Same(stamp)) {
            k.lent = true;
            linksElements = k.linksElements;
            return k.dtd;
        }
    }
    return nullptr;
}

// Keeps a DTD just parsed, lent to its reader at once; false when it stays
// the reader's own (its file may still change, or every place is on loan).
bool KeepDtd(const std::string& path, const bkit::FileStamp& stamp, xmlDtd* dtd, bool linksElements)
{
    if (!stamp.Settled())
        return false;
    std::lock_guard<std::mutex> hold(g_keptDtdLock);
    if (g_keptDtds == nullptr)
        g_keptDtds = new std::vector<KeptDtd>;
    std::vector<KeptDtd>& kept = *g_keptDtds;
    if (kept.size() >= kKeptDtds) {
        // The oldest one not on loan makes room.
        auto free = std::find_if(kept.begin(), kept.end(), [](const KeptDtd& k) { return !k.lent; });
        if (free == kept.end())
            return false;
        xmlFreeDtd(free->dtd);
        kept.erase(free);
    }
    kept.push_back({path, stamp, dtd, linksElements, true});
    return true;
}

void ReleaseDtd(xmlDtd* dtd, bool lent)
{
    if (!lent) {
        xmlFreeDtd(dtd);
        return;
    }
    std::lock_guard<std::mutex> hold(g_keptDtdLock);
    for (KeptDtd& k : *g_keptDtds)
        if (k.dtd == dtd)
            k.lent = false;
}

// The file's bytes as the parser takes them, block by block, for each of
// the two passes: the byte order mark left out, the bytes made UTF-8 where
// they need it, and, in the strict mode, a byte XML allows nowhere refused
// with its line. The file stays open from the first pass to the second,
// which must meet the same bytes.
class DocumentSource {
public:
    static constexpr std::size_t kBlock = std::size_t{64} << 10;

    bkit::WholeFile Open(const std::string& path) { return m_file.Open(path, bkit::kMaxDocumentFile); }
    bool Rewind(bool strict)
    {
        m_strict = strict;
        m_crc = 0xFFFFFFFFu;
        m_total = 0;
        m_lines = 1;
        m_atEnd = false;
        m_failure = bkit::WholeFile::kRead;
        m_forbidden.clear();
        m_out = {};
        return m_file.Rewind();
    }
    // The next block; empty at the end of the file or on a failure.
    std::string_view Next()
    {
        if (m_atEnd || Failed())
            return {};
        m_raw.resize(kBlock);
        const long long n = m_file.Read(m_raw.data(), m_raw.size());
        if (n <= 0) {
            m_raw.clear();
            if (n < 0)
                m_failure = m_file.TooLarge() ? bkit::WholeFile::kTooLarge : bkit::WholeFile::kReadError;
            m_atEnd = n == 0;
            return {};
        }
        m_raw.resize(static_cast<std::size_t>(n));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_raw.data());
        m_crc = bkit::Crc32Bytes(m_crc, bytes, m_raw.size());
        const bool first = m_total == 0;
        m_total += m_raw.size();
        if (m_strict && !CheckCharacters())
            return {};
        const std::size_t offset = first && m_raw.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        if (!NeedsUtf8(m_raw, offset))
            return std::string_view(m_raw).substr(offset);
        m_converted = BytesToUtf8(m_raw, offset);
        return m_converted;
    }
    // The parser's read: what is left of the block, then the next ones.
    int ReadInto(char* to, int size)
    {
        if (m_out.empty())
            m_out = Next();
        if (m_out.empty())
            return Failed() ? -1 : 0;
        const std::size_t n = std::min(m_out.size(), static_cast<std::size_t>(size));
        std::memcpy(to, m_out.data(), n);
        m_out.remove_prefix(n);
        return static_cast<int>(n);
    }
    // Reads on to the end, as a check of the whole file must.
    void Drain()
    {
        m_out = {};
        while (!Next().empty()) {
        }
    }

    bool Failed() const { return m_failure != bkit::WholeFile::kRead || !m_forbidden.empty(); }
    bkit::WholeFile Failure() const { return m_failure; }
    // The strict mode's refusal, after the file's name; empty when none.
    const std::string& Forbidden() const { return m_forbidden; }
    bool AtEnd() const { return m_atEnd; }
    // What identifies the bytes read so far.
    std::pair<std::uint32_t, std::size_t> Mark() const { return {m_crc, m_total}; }

private:
    bool CheckCharacters()
    {
        const auto forbidden = std::find_if(m_raw.begin(), m_raw.end(), [](char c) {
            return platform::IsXmlForbiddenByte(static_cast<unsigned char>(c));
        });
        m_lines += std::count(m_raw.begin(), forbidden, '\n');
        if (forbidden == m_raw.end())
            return true;
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(*forbidden)));
        m_forbidden = "is not well-formed XML: line " + std::to_string(m_lines) + ": the control character " + code +
                      " is not allowed in XML.";
        return false;
    }

    bkit::RegularFileBlocks m_file;
    std::string m_raw, m_converted;
    std::string_view m_out;
    std::uint32_t m_crc = 0xFFFFFFFFu;
    std::size_t m_total = 0;
    long long m_lines = 1;
    bool m_strict = false;
    bool m_atEnd = false;
    bkit::WholeFile m_failure = bkit::WholeFile::kRead;
    std::string m_forbidden;
};

int ReadSource(void* context, char* to, int size)
{
    return static_cast<DocumentSource*>(context)->ReadInto(to, size);
}

// Never XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_DTDVALID. Compact:
// short texts are kept inside their nodes, sparing the allocations (the
// walker never changes a text of the tree).
constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE | XML_PARSE_BIG_LINES | XML_PARSE_COMPACT;

// The walker's own handlers on a parser, with the pass's state.
void UseOwnHandlers(xmlParserCtxt* ctxt, ParseState* state)
{
    // Entity declarations are dropped unseen: a document cannot make the
    // parser read other files or blow up its own text, and a reference to
    // an entity it declared is then an error (or, with an external DTD
    // named, a node that yields no text).
    ctxt->sax->entityDecl = nullptr;
    ctxt->sax->unparsedEntityDecl = nullptr;
    ctxt->sax->startElementNs = &OnStartElement;
    ctxt->sax->endElementNs = &OnEndElement;
    ctxt->sax->characters = &OnCharacters;
    ctxt->sax->ignorableWhitespace = &OnCharacters;
    ctxt->sax->cdataBlock = &OnCDataBlock;
    ctxt->sax->comment = &OnComment;
    ctxt->sax->processingInstruction = &OnProcessingInstruction;
    ctxt->sax->reference = &OnReference;
    // The parser's own reports reach serror with the context as their
    // data, so the parse state travels in _private.
    ctxt->_private = state;
    ctxt->sax->initialized = XML_SAX2_MAGIC;
    ctxt->sax->serror = [](void* data, xmlErrorPtr error) {
        auto* c = static_cast<xmlParserCtxt*>(data);
        ErrorSink::OnError(c != nullptr ? &StateOf(c)->sink : nullptr, error);
    };
}

} // namespace

// ---------------------------------------------------------------- XmlWalker

// The reading pass: the parser fed block by block as the scan asks for
// items, and the stretch of items it fills.
struct XmlWalker::Reading {
    Reading() = default;
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    ~Reading()
    {
        if (ctxt != nullptr) {
            xmlFreeDoc(ctxt->myDoc);
            ctxt->myDoc = nullptr;
            xmlFreeParserCtxt(ctxt);
        }
    }

    xmlParserCtxt* ctxt = nullptr;
    ParseState state;
    Items items;
    bool finished = false;

    // The first item the scan may not take yet.
    std::uint32_t Ready() const
    {
        std::uint32_t ready = std::min(state.itemCount, state.pendingStart);
        if (state.afterCData && state.itemCount > 0)
            ready = std::min(ready, state.itemCount - 1);
        // The document ends only once it has been read whole again.
        if (!finished && state.closer != ParseState::kNone)
            ready = std::min(ready, state.closer);
        return ready;
    }
};

struct XmlWalker::Document {
    struct DocFree {
        void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
    };
    // A DTD lent by the process's store goes back to it; one of this
    // document's own is freed.
    struct DtdRelease {
        DtdRelease() : lent(false) {}
        explicit DtdRelease(bool isLent) : lent(isLent) {}
        bool lent;
        void operator()(xmlDtd* d) const { ReleaseDtd(d, lent); }
    };

    std::unique_ptr<xmlDoc, DocFree> doc;   // only while the document is parsed and checked
    std::unique_ptr<xmlDtd, DtdRelease> dtd;
    // The DTD declares ID or IDREF attributes: their uniqueness and targets
    // span the document, so it is checked against the whole tree.
    bool dtdLinksElements = false;
    bool parsed = false;
    int status = 0;

    // What the checking pass found: the bytes it read, its count of items
    // and elements, and the texts of the elements that hold elements.
    DocumentSource source;
    std::pair<std::uint32_t, std::size_t> checked;
    std::uint32_t itemCount = 0;
    std::uint32_t elementCount = 0;
    ContainerTexts containers;
    std::string names;   // the element names, once each

    // The scan: next is the item Scan hands out next; lastStart whether the
    // item handed out last is a start tag, for Skip.
    std::unique_ptr<Reading> reading;
    std::uint32_t next = 0;
    bool lastStart = false;
    std::uint32_t line = 0;   // of the item Scan handed out last
};

XmlWalker::XmlWalker() : m_content(std::make_unique<BByteBuffer>(kFirstContent))
{
    InitLibrary();
    m_pContent = m_content.get();
}

XmlWalker::~XmlWalker() = default;

bool XmlWalker::IsWriteMode() const
{
    return EqualsAsciiNoCase(m_strMode.c_str(), "WRITE");
}

int XmlWalker::Initialize(const char* file, const char* directory, const char* mode)
{
    ClearItem();
    m_doc.reset();
    m_pDOMRoot.reset();
    m_strDTD.clear();
    m_strXMLFilename = file != nullptr ? file : "";
    m_strDefaultDir = directory != nullptr ? directory : "";
    m_strMode = mode != nullptr ? mode : "";

    m_ErrorHandler.SetDefaultDir(directory);
    if (const int rc = m_ErrorHandler.Initialize("ErrorList.txt", -2); rc < 0)
        return rc;
    if (m_strXMLFilename.empty()) {
        RecordOwnError("No XML file name was given.");
        return kErrArgument;
    }
    m_doc = std::make_unique<Document>();

    if (const int rc = OnInitialize(); rc < 0)
        return rc;
    if (!IsWriteMode() && !CanRead(m_strXMLFilename)) {
        RecordOwnError("The file \"" + m_strXMLFilename + "\" cannot be opened for reading.");
        return kErrFileNotFound;
    }
    return 0;
}

int XmlWalker::SetDTD(const char* path)
{
    if (!m_doc)
        return kErrNoDocument;
    m_doc->dtd.reset();
    m_strDTD = path != nullptr ? path : "";
    const bkit::FileStamp stamp = bkit::FileStamp::Of(m_strDTD);
    if (xmlDtd* kept = BorrowDtd(m_strDTD, stamp, m_doc->dtdLinksElements)) {
        m_doc->dtd = std::unique_ptr<xmlDtd, Document::DtdRelease>(kept, Document::DtdRelease{true});
        return 0;
    }
    std::string bytes;
    if (m_strDTD.empty() || ReadWholeFile(m_strDTD, bytes) != bkit::WholeFile::kRead || bytes.size() > INT_MAX) {
        RecordOwnError("The document type definition \"" + m_strDTD + "\" cannot be read.");
        return kErrDTD;
    }
    ErrorSink sink;
    DtdLoad load;
    xmlDtd* dtd = nullptr;
    {
        ScopedErrorRoute route(&sink);
        xmlSAXHandler sax;
        xmlSAXVersion(&sax, 2);
        sax.entityDecl = &OnDtdEntityDecl;
        sax.unparsedEntityDecl = &OnDtdUnparsedEntityDecl;
        sax.resolveEntity = &ResolveNothing;
        t_dtdLoad = &load;
        xmlParserInputBuffer* input =
            xmlParserInputBufferCreateMem(bytes.data(), static_cast<int>(bytes.size()), XML_CHAR_ENCODING_8859_1);
        if (input != nullptr) {
            g_dtdParses.fetch_add(1);
            dtd = xmlIOParseDTD(&sax, input, XML_CHAR_ENCODING_8859_1); // frees input
        }
        t_dtdLoad = nullptr;
    }
    if (dtd != nullptr && !load.refused.empty()) {
        xmlFreeDtd(dtd);
        dtd = nullptr;
    }
    if (!load.refused.empty()) {
        RecordOwnError("The document type definition \"" + m_strDTD + "\" declares the external entity \"" +
                       load.refused + "\"; it is not read.");
        return kErrDTD;
    }
    if (dtd == nullptr) {
        RecordOwnError("The document type definition \"" + m_strDTD + "\" is not valid: " + sink.first);
        return kErrDTD;
    }
    m_doc->dtdLinksElements = false;
    if (dtd->attributes != nullptr)
        xmlHashScan(static_cast<xmlHashTablePtr>(dtd->attributes), &NoteLinkingAttribute, &m_doc->dtdLinksElements);
    const bool lent = KeepDtd(m_strDTD, stamp, dtd, m_doc->dtdLinksElements);
    m_doc->dtd = std::unique_ptr<xmlDtd, Document::DtdRelease>(dtd, Document::DtdRelease{lent});
    return 0;
}

unsigned long XmlWalker::DtdParses()
{
    return g_dtdParses.load();
}

int XmlWalker::ScanProlog()
{
    if (!m_doc)
        return kErrNoDocument;
    Document& d = *m_doc;
    if (d.parsed)
        return d.status;
    d.parsed = true;
    int rc = 0;
    try {
        rc = ParseDocument();
    } catch (const std::bad_alloc&) {
        d.doc.reset();
        RecordOwnError("No memory to read \"" + m_strXMLFilename + "\".");
        rc = d.status = kErrNotWellFormed;
    }
    // The document is checked: a kept DTD is free for the next reader.
    d.dtd.reset();
    return rc;
}

int XmlWalker::ParseDocument()
{
    Document& d = *m_doc;

    if (const bkit::WholeFile r = d.source.Open(m_strXMLFilename); r != bkit::WholeFile::kRead)
        return SourceFailure(r);
    d.source.Rewind(m_bStrictCharacters);

    ParseState state;
    state.containers = &d.containers;
    state.dtd = d.dtd.get();
    std::unique_ptr<xmlValidCtxt, decltype(&xmlFreeValidCtxt)> check(nullptr, &xmlFreeValidCtxt);
    if (d.dtd && !d.dtdLinksElements) {
        check.reset(xmlNewValidCtxt());
        if (!check)
            throw std::bad_alloc();
        state.check = check.get();
    }
    ErrorSink& sink = state.sink;
    xmlParserCtxt* ctxt = xmlNewParserCtxt();
    if (ctxt == nullptr) {
        RecordOwnError("No memory to parse \"" + m_strXMLFilename + "\".");
        return d.status = kErrNotWellFormed;
    }
    UseOwnHandlers(ctxt, &state);
    xmlDoc* doc = nullptr;
    {
        ScopedErrorRoute route(&sink);
        doc = xmlCtxtReadIO(ctxt, &ReadSource, nullptr, &d.source, nullptr, "UTF-8", kParseOptions);
        if (doc != nullptr && !ctxt->wellFormed) {
            xmlFreeDoc(doc);
            doc = nullptr;
        }
    }
    xmlFreeParserCtxt(ctxt);
    // Every byte is read and looked at before the parse's word counts, as
    // the reading pass meets them all again.
    d.source.Drain();
    if (d.source.Failed()) {
        if (doc != nullptr)
            xmlFreeDoc(doc);
        return SourceFailure(d.source.Failure());
    }
    if (state.tooDeep || state.outOfMemory) {
        if (doc != nullptr)
            xmlFreeDoc(doc);
        if (state.outOfMemory)
            throw std::bad_alloc();
        RecordOwnError("The file \"" + m_strXMLFilename + "\" nests elements more than " +
                       std::to_string(kMaxElementDepth) + " deep.");
        return d.status = kErrNotWellFormed;
    }
    if (doc == nullptr) {
        RecordOwnError("The file \"" + m_strXMLFilename + "\" is not well-formed XML: " +
                       (sink.first.empty() ? std::string("unknown error") : sink.first));
        return d.status = kErrNotWellFormed;
    }
    d.doc.reset(doc);

    if (state.elementCount == 0) {
        RecordOwnError("The file \"" + m_strXMLFilename + "\" holds no element.");
        return d.status = kErrNotWellFormed;
    }
    const std::string& rootName = state.rootName;
    if (doc->intSubset != nullptr && doc->intSubset->name != nullptr && ToBytes(doc->intSubset->name) != rootName) {
        RecordOwnError("The root element \"" + rootName + "\" of \"" + m_strXMLFilename +
                       "\" is not the document type \"" + ToBytes(doc->intSubset->name) + "\".");
        return d.status = kErrRootElement;
    }
    if (d.dtd && !state.rootDeclared) {
        RecordOwnError("The root element \"" + rootName + "\" of \"" + m_strXMLFilename +
                       "\" is not an element of \"" + m_strDTD + "\".");
        return d.status = kErrRootElement;
    }
    if (d.dtd) {
        ErrorSink invalid = state.invalid;
        if (state.check != nullptr ? !invalid.first.empty() : !ValidAgainst(doc, d.dtd.get(), invalid)) {
            RecordOwnError("The file \"" + m_strXMLFilename + "\" does not follow the document type definition \"" +
                           m_strDTD + "\": " + (invalid.first.empty() ? std::string("unknown error") : invalid.first));
            return d.status = kErrInvalid;
        }
    }
    // The tree has served the check; the reading pass builds none.
    d.doc.reset();
    d.checked = d.source.Mark();
    d.itemCount = state.itemCount;
    d.elementCount = state.elementCount;
    std::sort(d.containers.entries.begin(), d.containers.entries.end(),
              [](const ContainerTexts::Entry& a, const ContainerTexts::Entry& b) { return a.item < b.item; });
    d.containers.known.clear();
    d.next = 0;
    d.line = 0;
    d.lastStart = false;
    return d.status = 0;
}

// Why the file could not be read, as the codecs report it.
int XmlWalker::SourceFailure(bkit::WholeFile r)
{
    Document& d = *m_doc;
    if (r == bkit::WholeFile::kRead && !d.source.Forbidden().empty()) {
        RecordOwnError("The file \"" + m_strXMLFilename + "\" " + d.source.Forbidden());
        return d.status = kErrNotWellFormed;
    }
    RecordOwnError("The file \"" + m_strXMLFilename + "\" " + bkit::WholeFileProblem(r, bkit::kMaxDocumentFile) + ".");
    return d.status = r == bkit::WholeFile::kTooLarge || r == bkit::WholeFile::kNoMemory ? kErrNotWellFormed
                                                                                        : kErrFileNotFound;
}

// The reading pass begun: the file from its start, a parser fed by blocks.
int XmlWalker::StartReading()
{
    Document& d = *m_doc;
    d.reading.reset();
    d.names.clear();
    d.next = 0;
    if (!d.source.Rewind(false)) {
        RecordOwnError("The file \"" + m_strXMLFilename + "\" could not be read again.");
        return d.status = kErrFileNotFound;
    }
    auto reading = std::make_unique<Reading>();
    ParseState& state = reading->state;
    state.items = &reading->items;
    state.names = &d.names;
    state.containers = &d.containers;
    reading->ctxt = xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, nullptr);
    if (reading->ctxt == nullptr)
        throw std::bad_alloc();
    UseOwnHandlers(reading->ctxt, &state);
    xmlCtxtUseOptions(reading->ctxt, kParseOptions);
    // The bytes are UTF-8 now, whatever their first ones look like.
    xmlSwitchEncoding(reading->ctxt, XML_CHAR_ENCODING_UTF8);
    d.reading = std::move(reading);
    return 0;
}

// One more block through the reading pass, or its end: the file must read
// as the checking pass read it, or the scan stops.
int XmlWalker::ReadOn()
{
    Document& d = *m_doc;
    Reading& r = *d.reading;
    const std::string_view block = d.source.Next();
    {
        ScopedErrorRoute route(&r.state.sink);
        if (!block.empty())
            xmlParseChunk(r.ctxt, block.data(), static_cast<int>(block.size()), 0);
        else
            xmlParseChunk(r.ctxt, nullptr, 0, 1);
    }
    if (r.state.outOfMemory)
        throw std::bad_alloc();
    if (block.empty()) {
        r.finished = true;
        if (d.source.Failed())
            return SourceFailure(d.source.Failure());
    }
    const bool same = r.ctxt->wellFormed && !r.state.tooDeep &&
                      (!r.finished || (d.source.Mark() == d.checked && r.state.itemCount == d.itemCount &&
                                       r.state.elementCount == d.elementCount));
    if (!same) {
        d.reading.reset();
        RecordOwnError("The file \"" + m_strXMLFilename + "\" changed while it was read.");
        return d.status = kErrNotWellFormed;
    }
    return 0;
}

// Makes the item numbered next ready: 1, 0 at the end of the document, or
// the failure.
int XmlWalker::Fetch()
{
    Document& d = *m_doc;
    if (d.status < 0)
        return d.status;
    if (!d.reading) {
        if (const int rc = StartReading(); rc < 0)
            return rc;
    }
    for (;;) {
        Reading& r = *d.reading;
        if (d.next < r.Ready())
            return 1;
        if (r.finished)
            return 0;
        // What the scan has taken goes before the parser reads on.
        r.items.DropBefore(d.next - r.state.itemBase);
        r.state.itemBase = d.next;
        if (const int rc = ReadOn(); rc < 0)
            return rc;
    }
}

void XmlWalker::ClearItem()
{
    m_pStartTag = nullptr;
    m_pEndTag = nullptr;
    m_pEmptyTag = nullptr;
    m_pCDSect = nullptr;
    // A buffer grown for a very long text is not kept for the next ones.
    if (m_content->GetBlockSize() > kKeptContent)
        m_content = std::make_unique<BByteBuffer>(kFirstContent);
    else
        m_content->ClearBuffer();
    m_pContent = m_content.get();
    if (m_doc)
        m_doc->lastStart = false;
}

void XmlWalker::SetContent(std::string_view bytes)
{
    // One block holds the whole text, so readers can walk it in one piece.
    if (m_content->GetBlockSize() < static_cast<int>(bytes.size()))
        m_content = std::make_unique<BByteBuffer>(std::max(static_cast<int>(bytes.size()), 2 * m_content->GetBlockSize()));
    else
        m_content->ClearBuffer();
    bkit::AppendBytes(m_content.get(), bytes.data(), bytes.size());
    m_pContent = m_content.get();
}

int XmlWalker::Scan()
{
    try {
        return NextItem();
    } catch (const std::bad_alloc&) {
        ClearItem();
        RecordOwnError("No memory to read \"" + m_strXMLFilename + "\".");
        return kErrNotWellFormed;
    }
}

int XmlWalker::NextItem()
{
    ClearItem();
    if (!m_doc)
        return kErrNoDocument;
    if (!m_doc->parsed) {
        if (const int rc = ScanProlog(); rc < 0)
            return rc;
    }
    Document& d = *m_doc;
    const int ready = Fetch();
    if (ready < 0)
        return ready;
    if (ready == 0) {
        RecordOwnError("Read past the end of \"" + m_strXMLFilename + "\".");
        return kErrEndOfDocument;
    }
    const Items& items = d.reading->items;
    const Item& item = *d.reading->state.ItemAt(d.next);
    ++d.next;
    d.line = item.line;
    switch (item.kind) {
    case Item::kEnd: {
        XmlNodeFill::Fill(m_endNode, d.names, items, item);
        m_pEndTag = &m_endNode;
        const int rc = OnSetEndTag();
        if (rc < 0) {
            // The end of an element whose start was rejected but not
            // skipped: nothing for the codec.
            m_pEndTag = nullptr;
            return m_bSkipInvalid ? 1 : rc;
        }
        return 0;
    }
    case Item::kEmpty: {
        SetContent(items.Text(item.text, item.textLength));
        XmlNodeFill::Fill(m_emptyNode, d.names, items, item);
        // The callbacks number the node they find as start tag.
        m_pStartTag = &m_emptyNode;
        const int rc = OnSetStartTag();
        m_pStartTag = nullptr;
        m_pEmptyTag = &m_emptyNode;
        if (rc < 0)
            return m_bSkipInvalid ? 2 : rc;
        return 0;
    }
    case Item::kStart: {
        // "<x></x>": the end tag comes next.
        d.lastStart = true;
        SetContent(items.Text(item.text, item.textLength));
        XmlNodeFill::Fill(m_startNode, d.names, items, item);
        m_pStartTag = &m_startNode;
        const int rc = OnSetStartTag();
        if (rc < 0)
            return m_bSkipInvalid ? 2 : rc;
        return 0;
    }
    case Item::kCData:
        m_cdata = MakeBuffer(items.Text(item.text, item.textLength));
        m_pCDSect = m_cdata.get();
        return 0;
    }
    return kErrNotWellFormed;
}

int XmlWalker::Skip(XMLNode* node)
{
    if (node == nullptr || !m_doc)
        return kErrSkip;
    if (node == &m_emptyNode && (m_pEmptyTag == node || m_pStartTag == node))
        return 0;   // an empty element has no content to pass over
    Document& d = *m_doc;
    if (node != &m_startNode || m_pStartTag != node || !d.lastStart)
        return kErrSkip;
    d.lastStart = false;
    try {
        // On to the item after the element's end.
        for (int depth = 1; depth > 0; ++d.next) {
            const int ready = Fetch();
            if (ready <= 0)
                return ready < 0 ? ready : kErrSkip;
            const Item::Kind kind = d.reading->state.ItemAt(d.next)->kind;
            depth += kind == Item::kStart ? 1 : kind == Item::kEnd ? -1 : 0;
        }
    } catch (const std::bad_alloc&) {
        RecordOwnError("No memory to read \"" + m_strXMLFilename + "\".");
        return kErrNotWellFormed;
    }
    return 0;
}

int XmlWalker::ScanDOM()
{
    if (!m_doc)
        return kErrNoDocument;
    if (!m_doc->parsed) {
        if (const int rc = ScanProlog(); rc < 0)
            return rc;
    }
    if (m_doc->status < 0)
        return m_doc->status;
    try {
        return BuildDOM();
    } catch (const std::bad_alloc&) {
        RecordOwnError("No memory to read \"" + m_strXMLFilename + "\".");
        return kErrNotWellFormed;
    }
}

int XmlWalker::BuildDOM()
{
    Document& d = *m_doc;
    // The tree is of the whole document, whatever was scanned before.
    if (d.next != 0)
        d.reading.reset();
    d.next = 0;
    std::unique_ptr<DOMTree> tree;
    // The open elements' trees; the items nest as the elements do.
    std::vector<DOMTree*> open;
    DOMNode payload;
    for (;; ++d.next) {
        const int ready = Fetch();
        if (ready < 0)
            return ready;
        if (ready == 0)
            break;
        const Items& items = d.reading->items;
        const Item& item = *d.reading->state.ItemAt(d.next);
        if (item.kind == Item::kEnd) {
            if (!open.empty())
                open.pop_back();
            continue;
        }
        if (item.kind == Item::kCData)
            continue;
        XmlNodeFill::Fill(payload.GetNode(), d.names, items, item);
        payload.SetContent(std::string(items.Text(item.text, item.textLength)));
        DOMTree* added;
        if (!tree) {
            tree = std::make_unique<DOMTree>();
            tree->SetTreeNode(new DOMNode(payload));
            added = tree.get();
        } else if (!open.empty()) {
            added = open.back()->AppendChild(payload);
        } else {
            break;   // nothing follows the root
        }
        if (item.kind == Item::kStart)
            open.push_back(added);
    }
    if (!tree)
        return kErrNotWellFormed;
    m_pDOMRoot = std::move(tree);
    return 0;
}


int XmlWalker::ProcessException(int code, unsigned int group, const char* text)
{
    const std::string detail = text != nullptr ? text : "";
    const auto number = static_cast<unsigned short>(code);
    const auto grp = static_cast<unsigned short>(group);
    if (ErrorElement* def = m_ErrorHandler.GetErrorElement(number, grp); def != nullptr && def->GetErrorMessage() != nullptr) {
        std::string message = def->GetErrorMessage();
        if (!detail.empty())
            message += " (" + detail + ")";
        m_ErrorHandler.SetErrorOccured(message.c_str(), number, grp);
        return def->flag;
    }
    std::string message = "Error " + std::to_string(code) + " (group " + std::to_string(group) + ")";
    if (!detail.empty())
        message += ": " + detail;
    m_ErrorHandler.SetErrorOccured(message.c_str(), number, grp);
    return -1;
}

int XmlWalker::GetLineNumber() const
{
    return m_doc ? static_cast<int>(m_doc->line) : 0;
}

void XmlWalker::RecordOwnError(const std::string& text)
{
    m_ErrorHandler.SetErrorOccured(text.c_str());
}

void XmlWalker::CloseFile()
{
    ClearItem();
    m_doc.reset();
}

int XmlWalker::SetWorkingDir(const char* dir)
{
    if (dir == nullptr || *dir == '\0') {
        m_strWorkingDir.clear();
        m_bHasWorkingDir = false;
        return 0;
    }
    struct stat st {};
    if (::stat(dir, &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    m_strWorkingDir = dir;
    m_bHasWorkingDir = true;
    return 0;
}

const char* XmlWalker::GetWorkingDir() const
{
    return m_bHasWorkingDir ? m_strWorkingDir.c_str() : nullptr;
}

int XmlWalker::IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

int XmlWalker::IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
