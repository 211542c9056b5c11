/*
 * Supplies the harmless defaults for a front end that lacks some abilities, then the console form
 * and the recording form. In the console form, Show turns a message into one line and picks its
 * streams from the console flag and from whether both streams end in the same place. The recording
 * form notes each file or popup request and answers it from a queue filled beforehand.
 */
#include "programs/promwright/app/PromwrightUi.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/ConsoleKey.h"

namespace promwright {

PromwrightUi::~PromwrightUi() = default;
void PromwrightUi::SetBusy(bool) {}
void PromwrightUi::OpenConsole() {}
void PromwrightUi::WaitForKey() {}

std::string PromwrightUi::ChooseFile(Chooser, const std::string&, const std::string&, const std::string&)
{
    return {};
}

int PromwrightUi::PopupPick(const std::vector<std::string>&, const Groups&)
{
    return -1;
}

bool PromwrightUi::EditEncryptionKey(std::string&, bool&, const std::string&)
{
    return false;
}

void PromwrightUi::ShowSplash(bool) {}
void PromwrightUi::SplashMessage(const std::string&) {}

ConsoleUi::ConsoleUi(std::FILE* out, std::FILE* err, int keyIn) : m_out(out), m_err(err), m_keyIn(keyIn) {}

namespace {

void Put(std::FILE* f, const std::string& text)
{
    // The error flag is not cleared here, so a stream that failed once gets no further messages.
    if (!f || std::ferror(f))
        return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
}

} // namespace

bool ConsoleUi::SameTerminal() const
{
    if (!m_out || !m_err)
        return false;
    // Device and inode identify the target, so two streams redirected into one file also count as
    // the same. A failed fstat counts as different, which at worst prints a problem twice.
    struct stat a {};
    struct stat b {};
    if (::fstat(::fileno(m_out), &a) != 0 || ::fstat(::fileno(m_err), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void ConsoleUi::Show(Kind kind, const std::string& text)
{
    std::string line;
    switch (kind) {
    case Kind::Error:
        line = "Error: " + text + "\n";
        break;
    case Kind::Warning:
        line = "Warning: " + text + "\n";
        break;
    case Kind::Information:
        line = text + "\n";
        break;
    case Kind::Status:
        return; // no status window without windows
    }
    const bool problem = kind == Kind::Error || kind == Kind::Warning;
    if (m_console)
        Put(m_out, line);
    // With the console open and stdout sent to a file, an error goes to both streams; without a
    // console it goes to stderr alone.
    if (problem && !(m_console && SameTerminal()))
        Put(m_err, line);
}

int ConsoleUi::AskYesNo(const std::string&, bool)
{
    return 1; // a batch run never asks
}

void ConsoleUi::WaitForKey()
{
    for (;;) {
        const int key = platform::ReadConsoleKey(m_keyIn);
        // A negative result must end the wait, or the loop would spin at the end of the input.
        // Enter and printable ASCII end it too; Tab (0x09), for one, is dropped.
        if (key < 0 || key == '\r' || key == '\n' || (key >= 0x20 && key < 0x7F))
            return;
    }
}

std::string RecordingUi::Texts(Kind kind) const
{
    std::string out;
    for (const Message& m : messages) {
        if (m.kind != kind)
            continue;
        if (!out.empty())
            out += "\n";
        out += m.text;
    }
    return out;
}

std::string RecordingUi::ChooseFile(Chooser kind, const std::string& caption, const std::string& start,
                                    const std::string& filter)
{
    fileRequests.push_back({kind, caption, start, filter});
    if (fileAnswers.empty())
        return {};
    std::string answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

int RecordingUi::PopupPick(const std::vector<std::string>& choices, const Groups& groups)
{
    std::vector<std::string> flat = choices;
    // Groups are joined in order, so groups of 2 and 3 values give the flat indexes 0 to 4, as
    // CSettings::GetChoice counts them.
    if (flat.empty())
        for (const auto& g : groups)
            flat.insert(flat.end(), g.second.begin(), g.second.end());
    popups.push_back(flat);
    if (picks.empty())
        return -1;
    const int pick = picks.front();
    picks.pop_front();
    return pick;
}

bool RecordingUi::Has(Kind kind, const std::string& part) const
{
    for (const Message& m : messages)
        if (m.kind == kind && m.text.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace promwright
