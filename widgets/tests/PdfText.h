#pragma once
// The text of a PDF file as pdftotext reads it, for the tests of what the
// windows print. The ligatures a font drew for "fi", "fl", "ff", "ffi" and
// "ffl" are spelled out again: a printed path (a temporary folder's random
// name) is then found by its letters whatever they are.

#include <string>
#include <utility>

#include <QProcess>
#include <QStringList>

namespace widgetstest {

inline std::string ExpandLigatures(std::string text)
{
    static const std::pair<const char*, const char*> kLigatures[] = {
        {"\xEF\xAC\x80", "ff"}, {"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"},
        {"\xEF\xAC\x83", "ffi"}, {"\xEF\xAC\x84", "ffl"},
    };
    for (const auto& [ligature, letters] : kLigatures) {
        const std::string from(ligature);
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, from.size(), letters);
    }
    return text;
}

// pdftotext's text of the file (with -layout unless layout is false);
// empty when it cannot be read.
inline std::string PdfText(const std::string& pdf, bool layout = true)
{
    QStringList arguments;
    if (layout)
        arguments << QStringLiteral("-layout");
    arguments << QString::fromStdString(pdf) << QStringLiteral("-");
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), arguments);
    if (!tool.waitForFinished(60000))
        return {};
    return ExpandLigatures(tool.readAllStandardOutput().toStdString());
}

} // namespace widgetstest
