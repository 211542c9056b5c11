#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "programs/tarkon/shell/ShellUi.h"

namespace tarkon {
struct ShellContext;
}

// The six message sinks every part of the program reports through. One
// call serves the three ways the program runs: with windows, from the
// command line, and from the command line in message mode (-o), where
// messages also go to the console. In command-line mode no box shows and
// every question takes its default answer (Yes); without message mode a
// box's text goes to the error stream instead. A null text does nothing.
void DisplayMessageBox(tarkon::ShellContext& context, const char* text);
bool DisplayYesNoBox(tarkon::ShellContext& context, const char* text);
int DisplayYesNoCancelBox(tarkon::ShellContext& context, const char* text);
void DisplayConsoleMessage(tarkon::ShellContext& context, const char* text);
void DisplayMessage(tarkon::ShellContext& context, const char* text);
void WriteLogMessage(tarkon::ShellContext& context, const char* text);

inline void DisplayMessageBox(tarkon::ShellContext& c, const std::string& t) { DisplayMessageBox(c, t.c_str()); }
inline bool DisplayYesNoBox(tarkon::ShellContext& c, const std::string& t) { return DisplayYesNoBox(c, t.c_str()); }
inline int DisplayYesNoCancelBox(tarkon::ShellContext& c, const std::string& t)
{
    return DisplayYesNoCancelBox(c, t.c_str());
}
inline void DisplayConsoleMessage(tarkon::ShellContext& c, const std::string& t) { DisplayConsoleMessage(c, t.c_str()); }
inline void DisplayMessage(tarkon::ShellContext& c, const std::string& t) { DisplayMessage(c, t.c_str()); }
inline void WriteLogMessage(tarkon::ShellContext& c, const std::string& t) { WriteLogMessage(c, t.c_str()); }

// A build's closing line and box of success: shown as DisplayMessage and
// DisplayMessageBox show them, or, while a tarkon::HeldSuccess is open,
// once the output is in place.
void DisplaySuccess(tarkon::ShellContext& context, const std::string& text);
void DisplaySuccessBox(tarkon::ShellContext& context, const std::string& text);

namespace tarkon {

// Texts that wait to be shown: lines and boxes.
struct HeldTexts {
    std::vector<std::string> lines;
    std::vector<std::string> boxes;
};

// Holds the success lines and boxes of a build until its output is in
// place, so that "Successful." never comes before a write that fails:
// Release shows them, the lines first (to an outer hold, if one is open);
// a hold that ends without Release shows none.
class HeldSuccess {
public:
    explicit HeldSuccess(ShellContext& context);
    HeldSuccess(const HeldSuccess&) = delete;
    HeldSuccess& operator=(const HeldSuccess&) = delete;
    ~HeldSuccess();
    void Release();

private:
    ShellContext& m_context;
    HeldTexts m_texts;
    HeldTexts* m_outer;
    bool m_open = true;
};

} // namespace tarkon

// The callbacks the cable and vector script libraries find by name
// (platform/system's host callbacks): CableLink's debug texts, VecScript's
// progress lines and its flash address, through which a stop request of
// the progress window reaches a running vector script.
extern "C" void DisplayDLLMessage(char* text);
extern "C" void DisplayvgDLLMessage(char* text);
extern "C" void DisplayvgDLLRetCode(int address);

namespace tarkon {

// The status pane cap and the prefix the pane does not show.
inline constexpr std::size_t kStatusPaneCap = 20000;
inline constexpr std::string_view kPanePrefix = ">:";

// Registers the three callbacks for context (one context at a time);
// Unregister removes them.
void RegisterHostCallbacks(ShellContext& context);
void UnregisterHostCallbacks();
// Unregisters them when they serve context (a context going away).
void ReleaseHostCallbacks(const ShellContext& context);

// Appends text to the active chain window's status pane, without a leading
// ">:"; a pane that would reach the cap starts again with the text.
void AppendToStatusPane(ShellContext& context, std::string_view text);

// Writes text to out as it stands, the progress line erased first.
void PrintOnConsole(ShellContext& context, std::FILE* out, std::string_view text);

// The text as boxes and the console show it: without the log hint when no
// log file is set.
std::string ForDisplay(const ShellContext& context, std::string_view text);

} // namespace tarkon
