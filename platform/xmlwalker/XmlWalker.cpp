#include "platform/xmlwalker/XmlWalker.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "base/WholeFile.h"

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

// libxml2 hands out UTF-8: every code point below 256, and each carried
// control character, goes back to the byte it came from. A character
// reference above 255 has no byte of its own and stays in UTF-8.
void AppendBytes(std::string& out, const xmlChar* text)
{
    if (text == nullptr)
        return;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        const unsigned char c = *p;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++p;
        } else if ((c == 0xC2 || c == 0xC3) && (p[1] & 0xC0) == 0x80) {
            out.push_back(static_cast<char>(((c & 0x03) << 6) | (p[1] & 0x3F)));
            p += 2;
        } else if (c == 0xEE && p[1] == 0x80 && p[2] > 0x80 && p[2] < 0xA0 && IsCarriedControl(p[2] - 0x80)) {
            out.push_back(static_cast<char>(p[2] - 0x80));
            p += 3;
        } else {
            out.push_back(static_cast<char>(c));
            ++p;
        }
    }
}

std::string ToBytes(const xmlChar* text)
{
    std::string out;
    AppendBytes(out, text);
    return out;
}

std::string QualifiedName(const xmlNode* node)
{
    std::string name;
    if (node->ns != nullptr && node->ns->prefix != nullptr) {
        AppendBytes(name, node->ns->prefix);
        name.push_back(':');
    }
    AppendBytes(name, node->name);
    return name;
}

// An element written as an empty-element tag ("<x/>") is told from one
// written with a start and an end tag ("<x></x>"), as codecs treat the two
// apart. The tree does not keep the difference, so the node is marked while
// the parser still stands on the tag's end.
constexpr unsigned short kEmptyElementTag = 0x4000;

void MarkEmptyElementTag(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                         int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                         const xmlChar** attributes)
{
    xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted,
                          attributes);
    auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
    if (ctxt->node != nullptr && ctxt->input != nullptr && ctxt->input->cur != nullptr &&
        ctxt->input->cur[0] == '/' && ctxt->input->cur[1] == '>')
        ctxt->node->extra |= kEmptyElementTag;
}

bool IsEmptyElementTag(const xmlNode* node)
{
    return (node->extra & kEmptyElementTag) != 0;
}

// Only the text nodes count: a reference to an entity that the document
// declares is never expanded (the parser refuses such declarations anyway).
std::string TextOfChildren(const xmlNode* first)
{
    std::string text;
    for (const xmlNode* n = first; n != nullptr; n = n->next)
        if (n->type == XML_TEXT_NODE)
            AppendBytes(text, n->content);
    return text;
}

void FillNode(XMLNode& out, const xmlNode* element)
{
    out.Clear();
    out.SetNodeName(QualifiedName(element));
    for (const xmlAttr* a = element->properties; a != nullptr; a = a->next) {
        std::string name;
        if (a->ns != nullptr && a->ns->prefix != nullptr) {
            AppendBytes(name, a->ns->prefix);
            name.push_back(':');
        }
        AppendBytes(name, a->name);
        out.AddAttribute(std::move(name), TextOfChildren(a->children));
    }
}

std::unique_ptr<BByteBuffer> MakeBuffer(const std::string& bytes)
{
    // One block holds the whole text, so readers can walk it in one piece.
    auto buffer = std::make_unique<BByteBuffer>(bytes.empty() ? 1 : static_cast<int>(bytes.size()));
    if (!bytes.empty())
        buffer->WriteData(bytes.c_str());
    return buffer;
}

void InitLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// Collects the first message libxml2 reports while a parser runs.
struct ErrorSink {
    std::string first;
    static void OnError(void* data, xmlErrorPtr error)
    {
        auto* sink = static_cast<ErrorSink*>(data);
        if (sink == nullptr || error == nullptr || !sink->first.empty())
            return;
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

// The deepest nesting of elements under root (root alone is 1), walked
// without recursion.
int ElementDepth(const xmlNode* root)
{
    int depth = 1, deepest = 1;
    const xmlNode* n = root;
    while (true) {
        const xmlNode* child = n->children;
        while (child != nullptr && child->type != XML_ELEMENT_NODE)
            child = child->next;
        if (child != nullptr) {
            n = child;
            deepest = std::max(deepest, ++depth);
            continue;
        }
        // Up until a later sibling element is found.
        while (n != root) {
            const xmlNode* next = n->next;
            while (next != nullptr && next->type != XML_ELEMENT_NODE)
                next = next->next;
            if (next != nullptr) {
                n = next;
                break;
            }
            n = n->parent;
            --depth;
        }
        if (n == root)
            return deepest;
    }
}

bkit::WholeFile ReadWholeFile(const std::string& path, std::string& out)
{
    return bkit::ReadRegularFile(path, out, bkit::kMaxDocumentFile);
}

bool CanRead(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::fclose(f);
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

// Unlinks a node from its list (element children or attributes) and links
// it back in its place. The node keeps its own prev and next pointers while
// it is out, so nodes taken out one after the other are put back correctly
// when that happens in the reverse order.
template <typename Node>
void Unlink(Node* n, Node*& first, Node** last)
{
    if (n->prev != nullptr)
        n->prev->next = n->next;
    else
        first = n->next;
    if (n->next != nullptr)
        n->next->prev = n->prev;
    else if (last != nullptr)
        *last = n->prev;
}

template <typename Node>
void Relink(Node* n, Node*& first, Node** last)
{
    if (n->prev != nullptr)
        n->prev->next = n;
    else
        first = n;
    if (n->next != nullptr)
        n->next->prev = n;
    else if (last != nullptr)
        *last = n;
}

// What a DTD does not declare is no part of its check: the codecs pass over
// elements they do not know, with their content, and ignore attributes they
// do not read, so that files of later versions stay readable. Such elements
// and attributes are taken out of the tree while it is checked and put back
// afterwards; the declared ones must follow the DTD.
class UndeclaredHidden {
public:
    UndeclaredHidden() = default;
    // Whatever was taken out is put back by the destructor, also when
    // running out of memory stops this half-way.
    void Hide(xmlNode* root, xmlDtd* dtd)
    {
        std::vector<xmlNode*> pending{root};
        while (!pending.empty()) {
            xmlNode* element = pending.back();
            pending.pop_back();
            for (xmlAttr* a = element->properties; a != nullptr; a = a->next) {
                const xmlChar* prefix = a->ns != nullptr ? a->ns->prefix : nullptr;
                if (xmlGetDtdQAttrDesc(dtd, element->name, a->name, prefix) == nullptr) {
                    m_hidden.push_back({element, nullptr, a}); // recorded before it is taken out
                    Unlink(a, element->properties, static_cast<xmlAttr**>(nullptr));
                }
            }
            for (xmlNode* c = element->children; c != nullptr; c = c->next) {
                if (c->type != XML_ELEMENT_NODE)
                    continue;
                const xmlChar* prefix = c->ns != nullptr ? c->ns->prefix : nullptr;
                if (xmlGetDtdQElementDesc(dtd, c->name, prefix) != nullptr) {
                    pending.push_back(c);
                    continue;
                }
                m_hidden.push_back({element, c, nullptr});
                Unlink(c, element->children, &element->last);
            }
        }
    }
    ~UndeclaredHidden()
    {
        for (auto it = m_hidden.rbegin(); it != m_hidden.rend(); ++it) {
            if (it->child != nullptr)
                Relink(it->child, it->parent->children, &it->parent->last);
            else
                Relink(it->attr, it->parent->properties, static_cast<xmlAttr**>(nullptr));
        }
    }
    UndeclaredHidden(const UndeclaredHidden&) = delete;
    UndeclaredHidden& operator=(const UndeclaredHidden&) = delete;

private:
    struct Hidden {
        xmlNode* parent;
        xmlNode* child;
        xmlAttr* attr;
    };
    std::vector<Hidden> m_hidden;
};

// Checks the document against the DTD alone: declarations the document
// makes in its own internal subset take no part.
bool ValidAgainst(xmlDoc* doc, xmlDtd* dtd, ErrorSink& sink)
{
    std::unique_ptr<xmlValidCtxt, decltype(&xmlFreeValidCtxt)> vctxt(xmlNewValidCtxt(), &xmlFreeValidCtxt);
    if (!vctxt)
        throw std::bad_alloc();
    ScopedErrorRoute route(&sink);
    UndeclaredHidden hidden;
    hidden.Hide(xmlDocGetRootElement(doc), dtd);
    xmlDtd* const ownSubset = doc->intSubset;
    doc->intSubset = nullptr;
    const int valid = xmlValidateDtd(vctxt.get(), doc, dtd);
    doc->intSubset = ownSubset;
    return valid == 1;
}

} // namespace

// ---------------------------------------------------------------- XMLNode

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

// ---------------------------------------------------------------- XmlWalker

struct XmlWalker::Document {
    struct DocFree {
        void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
    };
    struct DtdFree {
        void operator()(xmlDtd* d) const { xmlFreeDtd(d); }
    };

    std::unique_ptr<xmlDoc, DocFree> doc;
    std::unique_ptr<xmlDtd, DtdFree> dtd;
    bool parsed = false;
    int status = 0;

    // The cursor: the node to enter next, or (leaving) the element whose end
    // tag comes next; done after the root's end tag.
    xmlNode* cursor = nullptr;
    bool leaving = false;
    bool done = false;
    xmlNode* lastStart = nullptr;   // the element of the last start tag, for Skip

    void StepPast(xmlNode* node)
    {
        if (node->next != nullptr) {
            cursor = node->next;
            leaving = false;
        } else if (node->parent != nullptr && node->parent->type == XML_ELEMENT_NODE) {
            cursor = node->parent;
            leaving = true;
        } else {
            cursor = nullptr;
            done = true;
        }
    }
};

XmlWalker::XmlWalker() : m_content(std::make_unique<BByteBuffer>(1))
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
        if (input != nullptr)
            dtd = xmlIOParseDTD(&sax, input, XML_CHAR_ENCODING_8859_1); // frees input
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
    m_doc->dtd.reset(dtd);
    return 0;
}

int XmlWalker::ScanProlog()
{
    if (!m_doc)
        return kErrNoDocument;
    Document& d = *m_doc;
    if (d.parsed)
        return d.status;
    d.parsed = true;
    try {
        return ParseDocument();
    } catch (const std::bad_alloc&) {
        d.doc.reset();
        RecordOwnError("No memory to read \"" + m_strXMLFilename + "\".");
        return d.status = kErrNotWellFormed;
    }
}

int XmlWalker::ParseDocument()
{
    Document& d = *m_doc;

    std::string bytes;
    if (const bkit::WholeFile r = ReadWholeFile(m_strXMLFilename, bytes); r != bkit::WholeFile::kRead) {
        RecordOwnError("The file \"" + m_strXMLFilename + "\" " + bkit::WholeFileProblem(r, bkit::kMaxDocumentFile) +
                       ".");
        return d.status = r == bkit::WholeFile::kTooLarge ? kErrNotWellFormed : kErrFileNotFound;
    }
    if (bytes.size() > INT_MAX) {
        RecordOwnError("The file \"" + m_strXMLFilename + "\" is too large.");
        return d.status = kErrNotWellFormed;
    }

    // An editor's UTF-8 byte order mark is no text of the document.
    std::size_t offset = 0;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        offset = 3;
    const std::string text = BytesToUtf8(bytes, offset);
    if (text.size() > INT_MAX) {
        RecordOwnError("The file \"" + m_strXMLFilename + "\" is too large.");
        return d.status = kErrNotWellFormed;
    }

    ErrorSink sink;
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
    ctxt->sax->startElementNs = &MarkEmptyElementTag;
    xmlDoc* doc = nullptr;
    {
        ScopedErrorRoute route(&sink);
        // The parser's own reports reach serror with the context as their
        // data, so the sink travels in _private.
        ctxt->_private = &sink;
        ctxt->sax->initialized = XML_SAX2_MAGIC;
        ctxt->sax->serror = [](void* data, xmlErrorPtr error) {
            auto* c = static_cast<xmlParserCtxt*>(data);
            ErrorSink::OnError(c != nullptr ? c->_private : nullptr, error);
        };
        // Never XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_DTDVALID.
        const int options = XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE | XML_PARSE_BIG_LINES;
        doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", options);
        if (doc != nullptr && !ctxt->wellFormed) {
            xmlFreeDoc(doc);
            doc = nullptr;
        }
    }
    xmlFreeParserCtxt(ctxt);
    if (doc == nullptr) {
        RecordOwnError("The file \"" + m_strXMLFilename + "\" is not well-formed XML: " +
                       (sink.first.empty() ? std::string("unknown error") : sink.first));
        return d.status = kErrNotWellFormed;
    }
    d.doc.reset(doc);

    xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr) {
        RecordOwnError("The file \"" + m_strXMLFilename + "\" holds no element.");
        return d.status = kErrNotWellFormed;
    }
    if (ElementDepth(root) > kMaxElementDepth) {
        RecordOwnError("The file \"" + m_strXMLFilename + "\" nests elements more than " +
                       std::to_string(kMaxElementDepth) + " deep.");
        return d.status = kErrNotWellFormed;
    }
    const std::string rootName = QualifiedName(root);
    if (doc->intSubset != nullptr && doc->intSubset->name != nullptr && ToBytes(doc->intSubset->name) != rootName) {
        RecordOwnError("The root element \"" + rootName + "\" of \"" + m_strXMLFilename +
                       "\" is not the document type \"" + ToBytes(doc->intSubset->name) + "\".");
        return d.status = kErrRootElement;
    }
    if (d.dtd && xmlGetDtdQElementDesc(d.dtd.get(), root->name, root->ns != nullptr ? root->ns->prefix : nullptr) == nullptr) {
        RecordOwnError("The root element \"" + rootName + "\" of \"" + m_strXMLFilename +
                       "\" is not an element of \"" + m_strDTD + "\".");
        return d.status = kErrRootElement;
    }
    if (d.dtd) {
        ErrorSink invalid;
        if (!ValidAgainst(doc, d.dtd.get(), invalid)) {
            RecordOwnError("The file \"" + m_strXMLFilename + "\" does not follow the document type definition \"" +
                           m_strDTD + "\": " + (invalid.first.empty() ? std::string("unknown error") : invalid.first));
            return d.status = kErrInvalid;
        }
    }
    d.cursor = root;
    d.leaving = false;
    d.done = false;
    return d.status = 0;
}

void XmlWalker::ClearItem()
{
    m_pStartTag = nullptr;
    m_pEndTag = nullptr;
    m_pEmptyTag = nullptr;
    m_pCDSect = nullptr;
    if (m_content->GetTotalSize() != 0 || m_content->GetBlockSize() > 4096) {
        m_content = std::make_unique<BByteBuffer>(1);
    }
    m_pContent = m_content.get();
    if (m_doc)
        m_doc->lastStart = nullptr;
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

    while (true) {
        if (d.done || d.cursor == nullptr) {
            RecordOwnError("Read past the end of \"" + m_strXMLFilename + "\".");
            return kErrEndOfDocument;
        }
        xmlNode* node = d.cursor;

        if (d.leaving) {
            d.StepPast(node);
            FillNode(m_endNode, node);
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

        switch (node->type) {
        case XML_ELEMENT_NODE: {
            const bool empty = IsEmptyElementTag(node);
            m_content = MakeBuffer(TextOfChildren(node->children));
            m_pContent = m_content.get();
            if (empty) {
                d.StepPast(node);
                FillNode(m_emptyNode, node);
                // The callbacks number the node they find as start tag.
                m_pStartTag = &m_emptyNode;
                const int rc = OnSetStartTag();
                m_pStartTag = nullptr;
                m_pEmptyTag = &m_emptyNode;
                if (rc < 0)
                    return m_bSkipInvalid ? 2 : rc;
                return 0;
            }
            // "<x></x>": the end tag comes next.
            d.cursor = node->children != nullptr ? node->children : node;
            d.leaving = node->children == nullptr;
            d.lastStart = node;
            FillNode(m_startNode, node);
            m_pStartTag = &m_startNode;
            const int rc = OnSetStartTag();
            if (rc < 0)
                return m_bSkipInvalid ? 2 : rc;
            return 0;
        }
        case XML_CDATA_SECTION_NODE:
            d.StepPast(node);
            m_cdata = MakeBuffer(ToBytes(node->content));
            m_pCDSect = m_cdata.get();
            return 0;
        default:
            // Text between elements, comments, processing instructions and
            // entity references are nothing for the codecs.
            d.StepPast(node);
            break;
        }
    }
}

int XmlWalker::Skip(XMLNode* node)
{
    if (node == nullptr || !m_doc)
        return kErrSkip;
    if (node == &m_emptyNode && (m_pEmptyTag == node || m_pStartTag == node))
        return 0;   // an empty element has no content to pass over
    if (node == &m_startNode && m_pStartTag == node && m_doc->lastStart != nullptr) {
        m_doc->StepPast(m_doc->lastStart);
        m_doc->lastStart = nullptr;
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
    xmlNode* root = xmlDocGetRootElement(m_doc->doc.get());
    if (root == nullptr)
        return kErrNotWellFormed;

    auto tree = std::make_unique<DOMTree>();
    DOMNode payload;
    FillNode(payload.GetNode(), root);
    payload.SetContent(TextOfChildren(root->children));
    tree->SetTreeNode(new DOMNode(payload));

    // Iterative walk: the element nesting of a file is not bounded by our stack.
    struct Frame {
        xmlNode* element;
        DOMTree* tree;
    };
    std::vector<Frame> stack{{root, tree.get()}};
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        std::vector<Frame> children;
        for (xmlNode* c = f.element->children; c != nullptr; c = c->next) {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            DOMNode p;
            FillNode(p.GetNode(), c);
            p.SetContent(TextOfChildren(c->children));
            children.push_back({c, f.tree->AppendChild(p)});
        }
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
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
