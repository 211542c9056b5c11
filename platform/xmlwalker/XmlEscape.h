#pragma once

#include <string>
#include <string_view>

namespace platform {

// A byte that XML 1.0 allows nowhere in a document, not even as a
// character reference: the control characters but tab, line feed and
// carriage return.
inline bool IsXmlForbiddenByte(unsigned char b)
{
    return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
}

// Escapes a text for an XML file written by hand, so that the walker reads
// it back byte for byte: "&", "<", ">", the two quotes and the carriage
// return (which XML would fold into a line feed) become references. In an
// attribute value the line feed and the tab are escaped too, since XML turns
// them into blanks there. All other bytes, 8-bit ones included, stay as
// they are.
std::string XmlEscape(std::string_view text, bool attribute = false);
void AppendXmlEscaped(std::string& out, std::string_view text, bool attribute = false);

} // namespace platform

namespace platform {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF): what a file that declares UTF-8 must
// hold for an outside XML reader to take it.
bool IsValidUtf8(std::string_view text);

} // namespace platform
