/*
 * Answers profile reads from settings held in memory, sends writes to the ini file and loads it
 * again, and shows boxes over owner. With an empty path nothing is loaded and writes fail.
 */
#include "programs/editor/windows/EditorHost.h"

#include <QMessageBox>

#include "widgets/QtText.h"

namespace editor {

namespace {

const QString kBoxTitle = QStringLiteral("qorEditor");

} // namespace

EditorHost::EditorHost(std::string iniPath) : m_path(std::move(iniPath))
{
    if (!m_path.empty())
        m_settings.Load(m_path);
}

std::string EditorHost::GetProfileString(const std::string& section, const std::string& entry,
                                         const std::string& fallback)
{
    return m_settings.GetText(section, entry).value_or(fallback);
}

// Missing, empty, non-numeric or out-of-range text gives the fallback, the last two through the
// exceptions of std::stoi. "12px" still gives 12, as stoi stops at the first character that is no
// digit.
int EditorHost::GetProfileInt(const std::string& section, const std::string& entry, int fallback)
{
    const std::optional<std::string> text = m_settings.GetText(section, entry);
    if (!text || text->empty())
        return fallback;
    try {
        return std::stoi(*text);
    } catch (...) {
        return fallback;
    }
}

bool EditorHost::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    if (m_path.empty() || !platform::Settings::WriteValue(m_path, section, entry, value))
        return false;
    // The write went to the file, so this reload is what lets the next read see the new value.
    m_settings.Load(m_path);
    return true;
}

bool EditorHost::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    return WriteProfileString(section, entry, std::to_string(value));
}

void EditorHost::ShowMessageBox(const std::string& text)
{
    QMessageBox::information(owner, kBoxTitle, widgets::ToQt(text));
}

bool EditorHost::AskYesNo(const std::string& question)
{
    return QMessageBox::question(owner, kBoxTitle, widgets::ToQt(question), QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void EditorHost::LogMessage(const std::string&) {}

} // namespace editor
