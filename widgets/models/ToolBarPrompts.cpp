/*
 * Turns the ids of menu items, buttons and system commands into the text of a message pane.
 * MenuPrompt gives an id that a caller can hand to Track, and Idle then shows it through
 * SetMessage. TipFor writes the pane's text without touching the ids, and MouseMoved ends that
 * state by showing the idle message.
 */
#include "widgets/models/ToolBarPrompts.h"

#include <algorithm>

namespace widgets {

PromptParts SplitPrompt(const std::string& text)
{
    PromptParts parts;
    const std::size_t feed = text.find('\n');
    // With no feed, npos is larger than the limit, so the cut falls at 255 characters.
    parts.prompt = text.substr(0, std::min(feed, prompts::kLongestPrompt));
    if (feed != std::string::npos)
        parts.tip = text.substr(feed + 1, prompts::kLongestTip);
    return parts;
}

std::uint32_t MenuPrompt(std::uint32_t item, std::uint32_t flags)
{
    constexpr std::uint32_t kPopupSeparatorBreak = 0x870;
    constexpr std::uint32_t kFirstSystemCommand = 0xF000, kLastSystemCommand = 0xF1EF;
    // 0xFFFF also has the bits of 0x870 set, so a closed menu must be told apart before they are
    // tested, or it would give 0.
    if (flags == prompts::kMenuClosed)
        return prompts::kIdleMessage;
    if (item == 0 || (flags & kPopupSeparatorBreak) != 0)
        return 0;
    // Item 0xF060 gives 0xEF00 + 0x60 / 16 = 0xEF06; the low four bits drop out, so 0xF063 gives
    // the same.
    if (item >= kFirstSystemCommand && item <= kLastSystemCommand)
        return prompts::kFirstSystemPrompt + (item - kFirstSystemCommand) / 16;
    return item;
}

PromptStrings::PromptStrings()
{
    m_strings = {
        {prompts::kIdleMessage, "For Help, press F1"},
        {prompts::kIndicatorCaps, "CAP"},
        {prompts::kIndicatorNum, "NUM"},
        {prompts::kIndicatorScroll, "SCRL"},
        {prompts::kViewToolBar, "Show or hide the toolbar\nToggle ToolBar"},
        {prompts::kViewStatusBar, "Show or hide the status bar\nToggle StatusBar"},
        {0xEF00, "Change the window size"},
        {0xEF01, "Change the window position"},
        {0xEF02, "Reduce the window to an icon"},
        {0xEF03, "Enlarge the window to full size"},
        {0xEF06, "Close the active window and prompts to save the documents"},
        {0xEF12, "Restore the window to normal size"},
    };
}

bool PromptStrings::Find(std::uint32_t id, std::string& text) const
{
    const auto it = m_strings.find(id);
    if (it == m_strings.end())
        return false;
    text = it->second;
    return true;
}

std::uint32_t PromptPane::SetMessage(std::uint32_t id)
{
    const std::uint32_t before = m_last;
    std::string text;
    if (id == 0)
        m_text.clear();
    else if (m_strings.Find(id, text))
        m_text = id == prompts::kIdleMessage ? text : SplitPrompt(text).prompt;
    // Both ids move together, even for an id without a string, so Idle has nothing to do after a
    // direct call.
    m_last = m_tracked = id;
    return before;
}

void PromptPane::Idle()
{
    if (m_tracked != m_last)
        SetMessage(m_tracked);
}

std::string PromptPane::TipFor(std::uint32_t id)
{
    std::string text;
    if (id == 0 || !m_strings.Find(id, text))
        return {};
    const PromptParts parts = SplitPrompt(text);
    if (!parts.prompt.empty()) {
        m_text = parts.prompt;
        // m_last stays as it was, so Idle can't notice this text; the flag lets MouseMoved replace
        // it.
        m_tipInPane = true;
    }
    return parts.tip;
}

void PromptPane::MouseMoved()
{
    if (!m_tipInPane)
        return;
    SetMessage(prompts::kIdleMessage);
    m_tipInPane = false;
}

} // namespace widgets
