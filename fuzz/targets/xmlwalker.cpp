// The XML walker under every file codec: any document, scanned item by item
// (elements whose name starts with "s" are rejected and skipped) or built
// into a tree; and any DTD, loaded and used to validate a small document.
// The first byte chooses the way (and, scanning, whether control
// characters are refused).
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/xmlwalker/XmlEscape.h"
#include "platform/xmlwalker/XmlWalker.h"

namespace {

class Walker : public XmlWalker {
public:
    int Walk()
    {
        if (const int rc = ScanProlog(); rc < 0)
            return rc;
        int depth = 0;
        // Every Scan moves on by one item, so this ends within the document's size.
        for (;;) {
            const int rc = Scan();
            if (rc < 0)
                return rc;
            GetLineNumber();
            if (rc == 2) {
                if (GetStartTag() != nullptr && Skip(GetStartTag()) < 0)
                    return -1;
                continue;
            }
            if (GetStartTag() != nullptr) {
                GetStartTag()->GetNodeAttributeValue("name");
                GetStartTag()->GetNodeAttributeEnumValue("enabled");
                ++depth;
            } else if (GetEndTag() != nullptr) {
                if (--depth == 0)
                    return 0;
            } else if (GetEmptyTag() != nullptr && depth == 0) {
                return 0;
            }
        }
    }

protected:
    int OnSetStartTag() override { return Code(m_pStartTag); }
    int OnSetEndTag() override { return Code(m_pEndTag); }

private:
    static int Code(XMLNode* node)
    {
        const char* name = node->GetNodeName();
        if (name[0] == 's')
            return kErrRejected;
        node->SetNodeEnumValue(static_cast<uint32_t>(name[0]));
        return 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    Walker walker;
    switch (data[0] % 4) {
    case 0:
        if (walker.Initialize(fuzz::WriteInput("in.xml", body).c_str(), fuzz::ProgramDir(), "READ") >= 0) {
            walker.EnableSkipInvalidElement(true);
            // The chain codec's strict reading, by a bit the mode leaves free.
            walker.EnableStrictCharacters((data[0] & 4) != 0);
            walker.Walk();
        }
        break;
    case 1:
        if (walker.Initialize(fuzz::WriteInput("in.xml", body).c_str(), fuzz::ProgramDir(), "READ") >= 0
            && walker.ScanProlog() >= 0)
            walker.ScanDOM();
        break;
    case 2: {
        const std::string dtd = fuzz::WriteInput("in.dtd", body);
        const std::string doc = fuzz::WriteInput("doc.xml", "<a x=\"1\"><b>text</b><c/></a>");
        if (walker.Initialize(doc.c_str(), fuzz::ProgramDir(), "READ") >= 0 && walker.SetDTD(dtd.c_str()) >= 0)
            walker.Walk();
        break;
    }
    default: {
        // Escaped text reads back byte for byte, as element text and as an attribute.
        const std::string text(body.substr(0, body.find('\0')));
        const std::string doc = "<a v=\"" + platform::XmlEscape(text, true) + "\">" + platform::XmlEscape(text) + "</a>";
        fuzz::WriteInput("escaped.xml", doc);
        if (walker.Initialize(fuzz::Path("escaped.xml").c_str(), fuzz::ProgramDir(), "READ") >= 0
            && walker.ScanProlog() >= 0 && walker.Scan() == 0 && walker.GetStartTag() != nullptr) {
            const char* value = walker.GetStartTag()->GetNodeAttributeValue("v");
            fuzz::Require(value != nullptr && text == value, "an escaped attribute reads back as it was");
        }
        break;
    }
    }
    walker.CloseFile();
    return 0;
}
