#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace widgets {

// The prompts of a dialog with a tool bar and a status bar, apart from its
// windows: which string a highlighted menu item, a tool-bar button or a
// system command shows in the message pane, and the tip of a button.
namespace prompts {
inline constexpr std::uint32_t kViewToolBar = 0xE800;
inline constexpr std::uint32_t kViewStatusBar = 0xE801;
inline constexpr std::uint32_t kIdleMessage = 0xE001;
inline constexpr std::uint32_t kIndicatorCaps = 0xE701, kIndicatorNum = 0xE702, kIndicatorScroll = 0xE703;
inline constexpr std::uint32_t kIndicatorKana = 0xE706;
inline constexpr std::uint32_t kFirstSystemPrompt = 0xEF00;
inline constexpr std::uint32_t kMenuClosed = 0xFFFF;
inline constexpr std::size_t kLongestPrompt = 255;
inline constexpr std::size_t kLongestTip = 79;
} // namespace prompts

// A prompt string's two parts: the status-bar prompt before the first line
// feed (the whole text when there is none), the tool tip after it.
struct PromptParts {
    std::string prompt;
    std::string tip;
};
PromptParts SplitPrompt(const std::string& text);

// The prompt a highlighted menu item asks for: 0 for none, the idle message
// once the menu closed, a system command's string (0xEF00 on, one per
// command step of 16), else the item's own id.
std::uint32_t MenuPrompt(std::uint32_t item, std::uint32_t flags);

// The strings of the prompts by id, with the framework's own ones (the idle
// message, the key-lock indicators, the system commands) and the program's.
class PromptStrings {
public:
    PromptStrings();
    void Add(std::uint32_t id, const std::string& text) { m_strings[id] = text; }
    // False when no string has the id.
    bool Find(std::uint32_t id, std::string& text) const;

private:
    std::map<std::uint32_t, std::string> m_strings;
};

// What the message pane shows: a prompt by id (0 clears the pane, the idle
// message its text, another id its prompt part; an id without a string
// leaves the pane as it was), and which prompt a menu asks to show next.
class PromptPane {
public:
    explicit PromptPane(const PromptStrings& strings) : m_strings(strings) {}
    // Shows the prompt of id; returns the id shown before.
    std::uint32_t SetMessage(std::uint32_t id);
    void Track(std::uint32_t id) { m_tracked = id; }
    // At idle time: the tracked prompt when it differs from the one shown.
    void Idle();
    // A tool tip asked for the text of a control: its tip, cut to 79
    // characters; its prompt goes into the pane. Empty for id 0.
    std::string TipFor(std::uint32_t id);
    // The mouse moved on after a tip had put its prompt into the pane.
    void MouseMoved();

    const std::string& Text() const { return m_text; }
    std::uint32_t Last() const { return m_last; }
    std::uint32_t Tracked() const { return m_tracked; }

private:
    const PromptStrings& m_strings;
    std::string m_text;
    std::uint32_t m_last = 0, m_tracked = 0;
    bool m_tipInPane = false;
};

} // namespace widgets
