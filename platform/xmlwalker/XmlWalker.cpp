#include "platform/xmlwalker/XmlWalker.h"

#include <libxml/SAX2.h>
#include <libxml/hash.h>
#include <libxml/parser.h>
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
// each with its name, attributes and text, in a few flat arrays. Recorded
// while the parser builds the tree, so that scanning reads memory in order
// and the tree can go as soon as it is no longer needed.
struct Item {
    enum Kind : std::uint8_t { kStart, kEmpty, kEnd, kCData };
    Kind kind;
    std::uint32_t name = 0, nameLength = 0;   // in the arena
    std::uint32_t attrs = 0, attrCount = 0;   // in the attribute table
    std::uint32_t text = 0, textLength = 0;   // the direct text (start, empty), the section (CDATA)
    std::uint32_t after = 0;                  // a start: the item after its end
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
    std::uint32_t item;        // its item
    xmlNode* node = nullptr;   // its node in the parser's tree; null when it has none
    Keep keep = Keep::kNothing;
};

// What the parse of one document keeps beside the tree it builds. The tree
// holds only what a check needs: without a DTD nothing, with one the
// elements it declares (undeclared ones with all they hold and undeclared
// attributes are no part of the check). When the DTD is checked element by
// element (check set), an element's children leave the tree once it is
// checked at its end; otherwise the tree is checked whole after the parse.
struct ParseState {
    ErrorSink sink;
    Items* items = nullptr;
    xmlDtd* dtd = nullptr;      // the DTD to check against, if any
    xmlValidCtxt* check = nullptr;
    ErrorSink invalid;
    int depth = 0;
    bool tooDeep = false;
    bool outOfMemory = false;
    bool rootDeclared = false;
    int hiddenDepth = 0;        // inside an undeclared element (and how deep)
    bool afterCData = false;    // the last thing parsed was a CDATA section
    std::vector<Frame> frames;
    std::vector<std::string> texts;   // the direct text of each open element so far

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
    std::unordered_map<Names, std::pair<std::uint32_t, std::uint32_t>, NamesHash> names;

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
    // The element's name in the arena, written there once per name.
    std::pair<std::uint32_t, std::uint32_t> ElementName(const xmlChar* localname, const xmlChar* prefix)
    {
        const auto [it, added] = names.try_emplace(Names{localname, prefix, nullptr});
        if (added)
            it->second = items->Add([&](std::string& out) {
                if (prefix != nullptr) {
                    AppendBytes(out, prefix);
                    out.push_back(':');
                }
                AppendBytes(out, localname);
            });
        return it->second;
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

std::uint32_t RecordStart(ParseState& state, const xmlChar* localname, const xmlChar* prefix, int nbAttributes,
                          const xmlChar** attributes, bool empty)
{
    Items& items = *state.items;
    Item item{empty ? Item::kEmpty : Item::kStart};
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
    items.items.push_back(item);
    return static_cast<std::uint32_t>(items.items.size() - 1);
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
        Frame frame{RecordStart(state, localname, prefix, nbAttributes, attributes, empty)};
        state.items->items[frame.item].line = LineOf(ctxt);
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

// The end of an element: its direct text goes into its start item and its
// end gets an item of its own; checked element by element, its node is
// checked and its children leave the tree, and the node itself goes at once
// when its parent's check does not look at its children.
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
            Items& items = *state.items;
            if (items.items[frame.item].kind == Item::kStart) {
                const std::string& text = state.texts[state.frames.size() - 1];
                const auto [at, length] = items.Add([&](std::string& out) { out.append(text); });
                Item end = items.items[frame.item];
                end.kind = Item::kEnd;
                end.line = LineOf(ctxt);
                items.items.push_back(end);
                Item& begin = items.items[frame.item];
                begin.text = at;
                begin.textLength = length;
                begin.after = static_cast<std::uint32_t>(items.items.size());
            }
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
        Items& items = *state.items;
        const auto [at, length] = items.Add([&](std::string& out) {
            if (state.afterCData)
                out.append(items.Text(items.items.back().text, items.items.back().textLength));
            AppendBytes(out, value, static_cast<std::size_t>(len));
        });
        if (!state.afterCData) {
            items.items.push_back(Item{Item::kCData});
            items.items.back().line = LineOf(static_cast<xmlParserCtxt*>(ctx));
        }
        items.items.back().text = at;
        items.items.back().textLength = length;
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
    static void Fill(XMLNode& out, const Items& items, const Item& item)
    {
        out.m_code = 0;
        out.m_name.assign(items.Text(item.name, item.nameLength));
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

} // namespace

// ---------------------------------------------------------------- XmlWalker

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

    // The document's items and the scan over them: next is the item Scan
    // hands out next; lastStart the item of the last start tag, for Skip.
    Items items;
    std::size_t next = 0;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t lastStart = kNone;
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

    std::string bytes;
    if (const bkit::WholeFile r = ReadWholeFile(m_strXMLFilename, bytes); r != bkit::WholeFile::kRead) {
        RecordOwnError("The file \"" + m_strXMLFilename + "\" " + bkit::WholeFileProblem(r, bkit::kMaxDocumentFile) +
                       ".");
        return d.status = r == bkit::WholeFile::kTooLarge || r == bkit::WholeFile::kNoMemory ? kErrNotWellFormed
                                                                                             : kErrFileNotFound;
    }
    if (bytes.size() > INT_MAX) {
        RecordOwnError("The file \"" + m_strXMLFilename + "\" is too large.");
        return d.status = kErrNotWellFormed;
    }

    if (m_bStrictCharacters) {
        const auto forbidden = std::find_if(bytes.begin(), bytes.end(), [](char c) {
            return platform::IsXmlForbiddenByte(static_cast<unsigned char>(c));
        });
        if (forbidden != bytes.end()) {
            const auto line = 1 + std::count(bytes.begin(), forbidden, '\n');
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(*forbidden)));
            RecordOwnError("The file \"" + m_strXMLFilename + "\" is not well-formed XML: line " +
                           std::to_string(line) + ": the control character " + code + " is not allowed in XML.");
            return d.status = kErrNotWellFormed;
        }
    }

    // An editor's UTF-8 byte order mark is no text of the document.
    std::size_t offset = 0;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        offset = 3;
    std::string converted;
    std::string_view text = std::string_view(bytes).substr(offset);
    if (NeedsUtf8(bytes, offset)) {
        converted = BytesToUtf8(bytes, offset);
        text = converted;
    }
    if (text.size() > INT_MAX) {
        RecordOwnError("The file \"" + m_strXMLFilename + "\" is too large.");
        return d.status = kErrNotWellFormed;
    }

    ParseState state;
    state.items = &d.items;
    state.dtd = d.dtd.get();
    std::unique_ptr<xmlValidCtxt, decltype(&xmlFreeValidCtxt)> check(nullptr, &xmlFreeValidCtxt);
    if (d.dtd && !d.dtdLinksElements) {
        check.reset(xmlNewValidCtxt());
        if (!check)
            throw std::bad_alloc();
        state.check = check.get();
    }
    d.items = Items();
    // Room enough from the start: every item begins with a '<' of the file
    // (an element written with start and end tag has two), and what the
    // arena holds is never more than the file holds.
    d.items.items.reserve(text.size() / 16);
    d.items.arena.reserve(text.size() / 2);
    ErrorSink& sink = state.sink;
    xmlParserCtxt* ctxt = xmlNewParserCtxt();
    if (ctxt == nullptr) {
        RecordOwnError("No memory to parse \"" + m_strXMLFilename + "\".");
        return d.status = kErrNotWellFormed;
    }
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
    xmlDoc* doc = nullptr;
    {
        ScopedErrorRoute route(&sink);
        // The parser's own reports reach serror with the context as their
        // data, so the parse state travels in _private.
        ctxt->_private = &state;
        ctxt->sax->initialized = XML_SAX2_MAGIC;
        ctxt->sax->serror = [](void* data, xmlErrorPtr error) {
            auto* c = static_cast<xmlParserCtxt*>(data);
            ErrorSink::OnError(c != nullptr ? &StateOf(c)->sink : nullptr, error);
        };
        // Never XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_DTDVALID.
        // Compact: short texts are kept inside their nodes, sparing the
        // allocations (the walker never changes a text of the tree).
        const int options =
            XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE | XML_PARSE_BIG_LINES | XML_PARSE_COMPACT;
        doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", options);
        if (doc != nullptr && !ctxt->wellFormed) {
            xmlFreeDoc(doc);
            doc = nullptr;
        }
    }
    xmlFreeParserCtxt(ctxt);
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

    if (d.items.items.empty()) {
        RecordOwnError("The file \"" + m_strXMLFilename + "\" holds no element.");
        return d.status = kErrNotWellFormed;
    }
    const Item& rootItem = d.items.items.front();
    const std::string rootName(d.items.Text(rootItem.name, rootItem.nameLength));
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
    // The items hold all the codecs read: the tree goes.
    d.doc.reset();
    d.next = 0;
    d.line = 0;
    d.lastStart = Document::kNone;
    return d.status = 0;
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
        m_doc->lastStart = Document::kNone;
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
    if (d.status < 0)
        return d.status;
    if (d.next >= d.items.items.size()) {
        RecordOwnError("Read past the end of \"" + m_strXMLFilename + "\".");
        return kErrEndOfDocument;
    }
    const Items& items = d.items;
    const Item& item = items.items[d.next];
    d.line = item.line;
    switch (item.kind) {
    case Item::kEnd: {
        ++d.next;
        XmlNodeFill::Fill(m_endNode, items, item);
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
        ++d.next;
        SetContent(items.Text(item.text, item.textLength));
        XmlNodeFill::Fill(m_emptyNode, items, item);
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
        d.lastStart = d.next++;
        SetContent(items.Text(item.text, item.textLength));
        XmlNodeFill::Fill(m_startNode, items, item);
        m_pStartTag = &m_startNode;
        const int rc = OnSetStartTag();
        if (rc < 0)
            return m_bSkipInvalid ? 2 : rc;
        return 0;
    }
    case Item::kCData:
        ++d.next;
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
    if (node == &m_startNode && m_pStartTag == node && d.lastStart != Document::kNone) {
        d.next = d.items.items[d.lastStart].after;
        d.lastStart = Document::kNone;
        return 0;
    }
    return kErrSkip;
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
    const Items& items = m_doc->items;
    std::unique_ptr<DOMTree> tree;
    // The open elements' trees; the items nest as the elements do.
    std::vector<DOMTree*> open;
    DOMNode payload;
    for (const Item& item : items.items) {
        if (item.kind == Item::kEnd) {
            if (!open.empty())
                open.pop_back();
            continue;
        }
        if (item.kind == Item::kCData)
            continue;
        XmlNodeFill::Fill(payload.GetNode(), items, item);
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
