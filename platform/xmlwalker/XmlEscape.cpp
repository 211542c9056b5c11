#include "platform/xmlwalker/XmlEscape.h"

namespace platform {

void AppendXmlEscaped(std::string& out, std::string_view text, bool attribute)
{
    out.reserve(out.size() + text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\r': out += "&#13;"; break;
        case '\n':
            if (attribute)
                out += "&#10;";
            else
                out.push_back(c);
            break;
        case '\t':
            if (attribute)
                out += "&#9;";
            else
                out.push_back(c);
            break;
        default: out.push_back(c); break;
        }
    }
}

std::string XmlEscape(std::string_view text, bool attribute)
{
    std::string out;
    AppendXmlEscaped(out, text, attribute);
    return out;
}

} // namespace platform
