/*
 * Escapes text for XML in one pass over its bytes, and separately checks bytes for well-formed
 * UTF-8. The two do not call each other: escaping passes malformed sequences and forbidden control
 * bytes through unchanged.
 */
#include "platform/xmlwalker/XmlEscape.h"

namespace platform {

void AppendXmlEscaped(std::string& out, std::string_view text, bool attribute)
{
    // The text must not point into out, since growing out can move its storage.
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

namespace platform {

bool IsValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char b = *p++;
        if (b < 0x80)
            continue;
        int more = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        // 0xC0 and 0xC1 are left out, as they could only begin overlong forms of ASCII.
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            if (b == 0xE0)
                low = 0xA0; // overlong
            if (b == 0xED)
                high = 0x9F; // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            // 0xF0 0x80 would begin an overlong form; after 0xF4 a second byte above 0x8F would
            // pass U+10FFFF.
            if (b == 0xF0)
                low = 0x90;
            if (b == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The length is tested first, so no byte past the end is read: 0xE2 0x82 alone leaves one
        // byte where two are needed.
        if (end - p < more || *p < low || *p > high)
            return false;
        ++p;
        for (int i = 1; i < more; ++i, ++p)
            if (*p < 0x80 || *p > 0xBF)
                return false;
    }
    return true;
}

} // namespace platform
