/*
 * Converts 8-bit texts and file paths to Qt strings and back. Texts go through Latin-1 and one
 * table for 0x80 to 0x9F, which ToQt reads by index and FromQt searches by value; paths use
 * QFile's name encoding instead, so the two pairs must not be mixed.
 */
#include "widgets/QtText.h"

#include <QFile>

namespace widgets {

namespace {

// Windows-1252 at 0x80..0x9F; 0 where the page leaves the byte undefined
// (it stays the Latin-1 control code).
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

// Each byte gives one QChar, so lengths agree. Byte 0x92 takes entry 0x12 and becomes 0x2019.
QString ToQt(const std::string& text)
{
    QString out = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    for (QChar& c : out)
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F && kWindows1252[c.unicode() - 0x80] != 0)
            c = QChar(kWindows1252[c.unicode() - 0x80]);
    return out;
}

std::string FromQt(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u <= 0xFF) {
            out += static_cast<char>(u);
            continue;
        }
        // A zero entry can't match, as u is above 0xFF here. A character stored as a surrogate
        // pair gives two question marks.
        char byte = '?';
        for (int i = 0; i < 32; ++i)
            if (kWindows1252[i] == u)
                byte = static_cast<char>(0x80 + i);
        out += byte;
    }
    return out;
}

QString PathToQt(const std::string& path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string PathFromQt(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace widgets
