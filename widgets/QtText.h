#pragma once

#include <QString>

#include <string>

// The one conversion between the suite's 8-bit texts and Qt strings: texts
// are Latin-1 both ways, never the locale's, except that the bytes 0x80 to
// 0x9F (control codes in Latin-1, never shown) are the punctuation of the
// Windows-1252 page that the suite's messages use, such as the apostrophe
// 0x92. File paths go through the file system's encoding.
namespace widgets {

QString ToQt(const std::string& text);
// Characters beyond these become '?'.
std::string FromQt(const QString& text);
QString PathToQt(const std::string& path);
std::string PathFromQt(const QString& path);

} // namespace widgets
