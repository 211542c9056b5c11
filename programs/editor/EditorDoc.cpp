/*
 * Keeps one open data file and decides how it goes back to disk. Opening loads the file to be
 * shown, which may be a listing or a hex dump, but records the path and title of the data file it
 * stands for. Saving works from the data file's name, which picks a SaveKind, and WriteAs then
 * refuses, writes bit text or writes the text as it stands. Save and SaveAs share that route.
 */
#include "programs/editor/EditorDoc.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "programs/editor/DataFileDialect.h"

namespace editor {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool Contains(const std::string& lower, const char* what)
{
    return lower.find(what) != std::string::npos;
}

// The kind is told by the file's own name: a folder such as "x.bitfiles"
// (or a temporary folder's random suffix) says nothing of it.
std::string LowerName(const std::string& path)
{
    return Lower(std::filesystem::path(path).filename().string());
}

} // namespace

CDocBuffer::CDocBuffer() : widgets::CTextBuffer(&DataFileDialect::Instance()) {}

void CDocBuffer::OnModifiedChanged(bool modified)
{
    // Calling an empty std::function throws, so a buffer without a handler has to be let through
    // here.
    if (modifiedChanged)
        modifiedChanged(modified);
}

bool HasBinaryName(const std::string& path)
{
    const std::string lower = LowerName(path);
    return Contains(lower, ".bit") || Contains(lower, ".rbk") || Contains(lower, ".msk");
}

SaveKind SaveKindOf(const std::string& path, bool plainText)
{
    const std::string lower = LowerName(path);
    // These names need their own test because ".rbka" contains ".rbk" and ".mska" contains ".msk".
    // A listing made from top.rbt gives kBitText, top.rbt opened as itself gives kText, and
    // top.bit is refused either way.
    const bool bitText = Contains(lower, ".rbt") || Contains(lower, ".rbka") || Contains(lower, ".mska");
    if (plainText || !bitText)
        return HasBinaryName(path) ? SaveKind::kRefused : SaveKind::kText;
    return SaveKind::kBitText;
}

CTDoc::CTDoc() = default;

bool CTDoc::OnNewDocument(int number)
{
    m_buffer.Clear();
    m_buffer.SetupNew(0);
    m_path.clear();
    m_hold.Release();
    m_title = "Output" + std::to_string(number);
    m_hexDump = m_plainText = false;
    return true;
}

bool CTDoc::OnOpenDocument(const std::string& shown, const std::string& dataFile, bool hexDump, bool plainText,
                           std::string& error)
{
    m_buffer.Clear();
    if (!m_buffer.LoadFromFile(shown, -1)) {
        error = "Cannot open " + dataFile + ".\r\n" + m_buffer.LastError();
        m_buffer.SetupNew(0);
        return false;
    }
    // This toggles marks, so it has to run exactly once on freshly loaded lines; a second run
    // would take them off again.
    MarkErrorLines(m_buffer);
    // Error lines stay marked only in comparison reports.
    if (hexDump || !Contains(Lower(std::filesystem::path(shown).filename().string()), ".out"))
        for (int l = 0; l < m_buffer.GetLineCount(); ++l)
            for (std::uint32_t mark : {widgets::kBreakpointMark, kErrorLine, kMarginMark})
                m_buffer.SetLineMark(l, mark, false, false);
    m_hexDump = hexDump;
    m_plainText = plainText;
    m_buffer.SetReadOnly(hexDump);
    m_path = dataFile;
    m_title = std::filesystem::path(dataFile).filename().string();
    m_hold.Show(dataFile);
    return true;
}

std::string CTDoc::Extension() const
{
    // Only the last path component is searched, so a folder's dot is no extension: /a.b/noext
    // gives an empty string and top.v2.rbt gives rbt.
    const std::string name = std::filesystem::path(m_path).filename().string();
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool CTDoc::WriteAs(const std::string& path, SaveKind kind, std::string& error)
{
    switch (kind) {
    case SaveKind::kRefused: error.clear(); return false;
    case SaveKind::kBitText: return SaveAsBitText(m_buffer, path, -1, true, error, m_hold.Permit());
    case SaveKind::kText:
        if (!m_buffer.SaveToFile(path, -1, true, m_hold.Permit())) {
            error = "Cannot write " + path + ": " + m_buffer.LastError() + "\r\n";
            return false;
        }
        return true;
    }
    return false;
}

bool CTDoc::Save(std::string& error)
{
    // A new document has no path yet, so it fails here with an empty error, just as a refused
    // binary name does, and needs SaveAs first.
    if (m_path.empty()) {
        error.clear();
        return false;
    }
    return WriteAs(m_path, SaveKindOf(m_path, m_plainText), error);
}

bool CTDoc::SaveAs(const std::string& path, std::string& error)
{
    // A new name is told by its own kind; a listing is turned back into bit
    // text, while a file opened as itself keeps its text, header lines too.
    const SaveKind kind = SaveKindOf(path, m_plainText);
    if (!WriteAs(path, kind, error))
        return false;
    // The path, title and hold change only after a successful write, so a failed SaveAs leaves the
    // document tied to its former file.
    m_path = path;
    m_title = std::filesystem::path(path).filename().string();
    m_hold.Show(path);
    return true;
}

} // namespace editor
