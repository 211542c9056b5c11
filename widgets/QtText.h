#pragma once

#include <QString>

#include <string>

// The one conversion between the suite's 8-bit texts and Qt strings: texts
// are Latin-1 both ways, never the locale's; file paths go through the
// file system's encoding.
namespace widgets {

inline QString ToQt(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
// Characters beyond Latin-1 become '?'.
inline std::string FromQt(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
QString PathToQt(const std::string& path);
std::string PathFromQt(const QString& path);

} // namespace widgets
