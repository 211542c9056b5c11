#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/BByteBuffer.h"
#include "base/BObject.h"
#include "base/BTree.h"
#include "base/ErrorHandler.h"

namespace bkit {
enum class WholeFile;
}

// One element as the walker hands it to a codec: its name, its attributes
// (entities decoded, 8-bit text as it stands in the file) and the element
// code the codec gives it.
class XMLNode {
public:
    XMLNode() = default;
    XMLNode(const XMLNode&) = default;
    XMLNode& operator=(const XMLNode&) = default;
    virtual ~XMLNode();

    const char* GetNodeName() const { return m_name.c_str(); }
    // The attribute's text; null when the element has no such attribute.
    const char* GetNodeAttributeValue(const char* name) const;
    // 1 for the value "TRUE" (ASCII case-blind), 0 for "FALSE", any other
    // value, or no such attribute.
    int GetNodeAttributeEnumValue(const char* name) const;
    void SetNodeEnumValue(uint32_t code) { m_code = code; }
    uint32_t GetNodeEnumValue() const { return m_code; }

    // Filled by the walker.
    void SetNodeName(std::string name) { m_name = std::move(name); }
    void AddAttribute(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& GetAttributes() const { return m_attributes; }
    void Clear();

private:
    // The walker refills one node per kind of tag in place, reusing the
    // storage of its texts.
    friend struct XmlNodeFill;

    std::string m_name;
    std::vector<std::pair<std::string, std::string>> m_attributes;
    uint32_t m_code = 0;
};

// The payload of one node of a document tree built by ScanDOM: an element
// with its attributes and its direct text.
class DOMNode : public BObject {
public:
    DOMNode() = default;
    DOMNode(const DOMNode& other);
    DOMNode& operator=(const DOMNode& other);
    ~DOMNode() override;

    XMLNode& GetNode() { return m_node; }
    const XMLNode& GetNode() const { return m_node; }
    const char* GetNodeName() const { return m_node.GetNodeName(); }
    const char* GetNodeAttributeValue(const char* name) const { return m_node.GetNodeAttributeValue(name); }
    // The element's direct text (the text of its own text children, joined).
    const std::string& GetContent() const { return m_content; }
    void SetContent(std::string text) { m_content = std::move(text); }

private:
    XMLNode m_node;
    std::string m_content;
};

// A document tree: a BTree node whose payload is a DOMNode. A DOMTree owns
// its payload and its child nodes (all DOMTree objects or derived from it)
// and deletes them through their virtual destructors. Copies are deep.
class DOMTree : public BTree {
public:
    DOMTree() = default;
    DOMTree(const DOMTree& other);
    DOMTree& operator=(const DOMTree& other);
    ~DOMTree() override;

    // The payload as a DOMNode; null when none is set.
    DOMNode* GetDOMNode() const;
    // Appends a child node that this node owns, carrying a copy of payload.
    DOMTree* AppendChild(const DOMNode& payload);
    DOMTree* GetChildTree(int position) const;

private:
    void CopyFrom(const DOMTree& other);
    void DeleteAll();
};

// The reader base of every XML file codec of the suite. A codec derives from
// it, gives each element name of its format a code in OnSetStartTag and
// OnSetEndTag (or rejects it with -38), and pulls the document item by item
// with Scan.
//
// The document is parsed as a whole before the first item is handed out, so
// the direct text of an element is ready in the content buffer when its start
// tag is scanned. Parsing never touches the network, never loads the
// document's own DTD or any external entity and expands no entity the
// document declares itself; the predefined entities and character references
// are decoded. The bytes of the file are taken as 8-bit text whatever the
// declaration says, so every byte 0x01-0xFF of a text comes back unchanged.
// With a DTD named by SetDTD the document is validated against that DTD
// alone before the first item is handed out.
//
// The file is read twice, so that memory follows what the codec keeps, not
// the size of the file: ScanProlog parses and checks it whole, keeping no
// more than the texts of the elements that hold elements, and the scan
// parses it again block by block as it hands the items out. The parser's
// tree holds only what the check looks at: element by element, as elements
// end, unless the DTD declares IDs (whose uniqueness spans the document),
// when the tree of the declared elements is checked whole. A file that
// changes between the two reads fails the scan (-40) before the end of the
// document is handed out.
class XmlWalker {
public:
    // Results of the walker's own failures (the codecs pass them on).
    enum : int {
        kErrFileNotFound = -1,     // the file to read cannot be opened
        kErrNotWellFormed = -40,   // the file is not well-formed XML (also: truncated)
        kErrDTD = -41,             // the DTD named by SetDTD cannot be read
        kErrRootElement = -42,     // the root element is not the document's type
        kErrEndOfDocument = -43,   // a scan past the end of the document
        kErrSkip = -44,            // Skip with a node that is not the pending element
        kErrNoDocument = -45,      // a scan before a file was bound or after CloseFile
        kErrArgument = -46,        // Initialize without a file name
        kErrInvalid = -47,         // the document does not follow the DTD named by SetDTD
        kErrRejected = -38,        // what a callback returns for an unknown element
    };

    // The deepest element nesting a document may have: the codecs read by
    // recursion, one level per element, and no file of the suite nests deeper
    // than a few levels.
    static constexpr int kMaxElementDepth = 256;

    XmlWalker();
    XmlWalker(const XmlWalker&) = delete;
    XmlWalker& operator=(const XmlWalker&) = delete;
    virtual ~XmlWalker();

    // Binds the file (read from ScanProlog on), the default directory (where
    // the message catalogue "ErrorList.txt" and the DTDs lie) and the mode
    // ("READ" or "WRITE", either case); opens the catalogue and calls
    // OnInitialize. In read mode a file that cannot be opened gives -1.
    int Initialize(const char* file, const char* directory, const char* mode);
    // Names the DTD the document is checked against (the codecs take the
    // suite's own from the default directory; a DTD the document names is
    // never read). -41 when it cannot be read or declares an external entity.
    int SetDTD(const char* path);
    // How many DTDs this process has parsed (a DTD whose file stays as it
    // was is parsed once for all its readers).
    static unsigned long DtdParses();
    // Reads and parses the file; negative when it cannot be read (-1), is not
    // well-formed or nests elements deeper than kMaxElementDepth (-40), has
    // the wrong root element (-42) or does not follow the DTD (-47; the
    // recorded error gives the line). The root must be an element the DTD
    // declares; elements and attributes the DTD does not declare are left
    // out of the check, since the codecs pass over them.
    int ScanProlog();
    // Reads the next item: 0 a start, end or empty tag (the callback has run)
    // or a CDATA section; 2 an element the callback rejected while skipping
    // is enabled, pending as start tag (Skip it) or as empty tag; negative on
    // failure, -43 past the end of the document. Text, comments and
    // processing instructions between elements are passed over. An empty
    // tag is an element written "<x/>"; "<x></x>" gives a start and an end
    // tag.
    int Scan();
    // Passes over the pending element's content; node is the pending start
    // tag (or empty tag, which has nothing to skip). 0, or -44.
    int Skip(XMLNode* node);
    // Builds the tree of the whole document under the DOM root; 0 or negative.
    int ScanDOM();

    XMLNode* GetStartTag() const { return m_pStartTag; }
    XMLNode* GetEndTag() const { return m_pEndTag; }
    XMLNode* GetEmptyTag() const { return m_pEmptyTag; }
    // The direct text of the element just started; never null after a start
    // or empty tag (empty when the element has no text).
    BByteBuffer* GetContent() const { return m_pContent; }
    // The CDATA section just scanned; null when the item is none.
    BByteBuffer* GetCDSect() const { return m_pCDSect; }
    DOMTree* GetDOMRoot() const { return m_pDOMRoot.get(); }

    void EnableSkipInvalidElement(bool on = true) { m_bSkipInvalid = on; }
    // Refuses a document holding a byte that XML 1.0 allows nowhere (a
    // control character other than tab, line feed and carriage return) with
    // -40 and its line. Off by default: data files carry such bytes in their
    // texts, and the walker hands them back as they were.
    void EnableStrictCharacters(bool on = true) { m_bStrictCharacters = on; }
    // The line of the item Scan handed out last; 0 before the first.
    int GetLineNumber() const;

    // Records an error in the error handler: the catalogue's text for the
    // code and group followed by text, or text alone when the catalogue has
    // none. The definition's continue flag (1 go on, 0 stop), else -1.
    int ProcessException(int code, unsigned int group, const char* text);
    ErrorHandler* GetErrorHandler() { return &m_ErrorHandler; }

    // Releases the document; Scan then gives -45 until the next ScanProlog.
    void CloseFile();
    const char* GetDefaultDir() const { return m_strDefaultDir.c_str(); }
    const char* GetXMLFilename() const { return m_strXMLFilename.c_str(); }
    const char* GetMode() const { return m_strMode.c_str(); }
    bool IsWriteMode() const;
    // The directory for the codecs' own temporary files. 0, or -1 (nothing
    // changes) when dir is not an existing directory; null or empty clears.
    int SetWorkingDir(const char* dir);
    const char* GetWorkingDir() const;

    static int IsWhiteSpace(char c);
    static int IsDigit(char c);

protected:
    // Called by Initialize: the codec loads its error group and resets itself.
    virtual int OnInitialize() { return 0; }
    // Called for each start and empty tag (with the node in m_pStartTag) and
    // each end tag (m_pEndTag): give the node its code, or return -38.
    virtual int OnSetStartTag() { return 0; }
    virtual int OnSetEndTag() { return 0; }
    // What those callbacks do in a codec with a table of names: the node gets
    // the code that codeOf gives its name, or the result is `rejected` when
    // codeOf gives none (0).
    template <typename CodeOf>
    static int TagWithCode(XMLNode* node, CodeOf&& codeOf, int rejected)
    {
        const uint32_t code = node ? codeOf(node->GetNodeName()) : 0;
        if (code == 0)
            return rejected;
        node->SetNodeEnumValue(code);
        return 0;
    }

    // What a codec's Init does: the walker set up for the file, then, in
    // write mode, the codec's output opened on the same path.
    template <typename OpenOutput>
    int InitializeFile(const char* path, const char* directory, const char* mode, OpenOutput&& openOutput)
    {
        const int rc = Initialize(path, directory, mode);
        return rc >= 0 && IsWriteMode() ? openOutput(path) : rc;
    }
    // The messages of a codec's group loaded: 0, or the loader's failure.
    int LoadErrorList(unsigned int group)
    {
        const int rc = m_ErrorHandler.GetErrorList(static_cast<int>(group));
        return rc < 0 ? rc : 0;
    }
    // An error reported with the line the read stopped at after `where`;
    // the code is returned for the caller to pass on.
    int FailAtLine(int code, unsigned int group, std::string where)
    {
        if (const int line = GetLineNumber(); line > 0)
            where += ", line " + std::to_string(line);
        ProcessException(code, group, where.c_str());
        return code;
    }

    ErrorHandler m_ErrorHandler;
    std::string m_strXMLFilename;
    XMLNode* m_pStartTag = nullptr;
    XMLNode* m_pEndTag = nullptr;
    XMLNode* m_pEmptyTag = nullptr;
    BByteBuffer* m_pContent = nullptr;
    BByteBuffer* m_pCDSect = nullptr;
    // Owned by the walker; a codec keeps its own copy of what it needs.
    std::unique_ptr<DOMTree> m_pDOMRoot;

private:
    struct Document;
    struct Reading;
    int ParseDocument();
    int SourceFailure(bkit::WholeFile result);
    int StartReading();
    int ReadOn();
    int Fetch();
    void SetContent(std::string_view bytes);
    int NextItem();
    int BuildDOM();
    void ClearItem();
    void RecordOwnError(const std::string& text);

    std::string m_strDefaultDir;
    std::string m_strMode;
    std::string m_strDTD;
    std::string m_strWorkingDir;
    bool m_bHasWorkingDir = false;
    bool m_bSkipInvalid = false;
    bool m_bStrictCharacters = false;
    std::unique_ptr<Document> m_doc;
    XMLNode m_startNode, m_endNode, m_emptyNode;
    // The content buffer is reused from element to element: one block that
    // grows to the longest text met.
    std::unique_ptr<BByteBuffer> m_content;
    std::unique_ptr<BByteBuffer> m_cdata;
};
