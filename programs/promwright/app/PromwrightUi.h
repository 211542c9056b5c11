#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace promwright {

// Everything the program shows or asks goes through this seam: message
// boxes and their console lines, questions, the busy cursor and the key
// wait. The console form serves command-line runs; the recording form
// serves tests; the windows bring their own.
class PromwrightUi {
public:
    enum class Kind { Error, Warning, Information, Status };

    virtual ~PromwrightUi();
    virtual void Show(Kind kind, const std::string& text) = 0;
    // 1 yes, 0 no, 2 cancel.
    virtual int AskYesNo(const std::string& text, bool withCancel) = 0;
    virtual void SetBusy(bool busy);
    // The console the command line asked for: output is visible only then.
    virtual void OpenConsole();
    // "Press any key": waits for one key on a terminal, never elsewhere.
    virtual void WaitForKey();

    // The file choosers of the window: the path chosen, empty when the
    // user cancelled (and always without windows).
    enum class Chooser { Open, Save, Directory };
    virtual std::string ChooseFile(Chooser kind, const std::string& caption, const std::string& start,
                                   const std::string& filter);
    // A popup of values at the pointer: plain choices, or when there are
    // none one sub menu per group; the flat index picked, -1 for none.
    using Groups = std::vector<std::pair<std::string, std::vector<std::string>>>;
    virtual int PopupPick(const std::vector<std::string>& choices, const Groups& groups);
    // The key dialog over a key and its form (true: hexadecimal); true when
    // the user accepted it, which changed both.
    virtual bool EditEncryptionKey(std::string& keyText, bool& hexForm, const std::string& part);
    // The start-up's splash screen while the device database loads, and the
    // further database file it reads next.
    virtual void ShowSplash(bool show);
    virtual void SplashMessage(const std::string& text);
};

// The command-line form. Information goes to stdout only when a console was
// asked for; errors and warnings go to stderr in every mode as well (once:
// not twice when stderr is the console's own terminal).
class ConsoleUi : public PromwrightUi {
public:
    ConsoleUi(std::FILE* out = stdout, std::FILE* err = stderr, int keyIn = 0);
    void Show(Kind kind, const std::string& text) override;
    int AskYesNo(const std::string& text, bool withCancel) override;
    void OpenConsole() override { m_console = true; }
    void WaitForKey() override;

private:
    bool SameTerminal() const;

    std::FILE* m_out;
    std::FILE* m_err;
    int m_keyIn;
    bool m_console = false;
};

// Keeps every message and answers questions with a preset answer.
class RecordingUi : public PromwrightUi {
public:
    struct Message {
        Kind kind;
        std::string text;
    };
    void Show(Kind kind, const std::string& text) override { messages.push_back({kind, text}); }
    int AskYesNo(const std::string& text, bool) override
    {
        questions.push_back(text);
        return answer;
    }
    void OpenConsole() override { consoleOpened = true; }
    void WaitForKey() override { ++keyWaits; }
    // Each chooser takes the next of fileAnswers (empty: cancelled).
    std::string ChooseFile(Chooser kind, const std::string& caption, const std::string& start,
                           const std::string& filter) override;
    // Each popup takes the next of picks (-1 when none is left).
    int PopupPick(const std::vector<std::string>& choices, const Groups& groups) override;
    void ShowSplash(bool show) override { splash.push_back(show ? "shown" : "closed"); }
    void SplashMessage(const std::string& text) override { splash.push_back(text); }

    // All texts of one kind joined by "\n", for assertions.
    std::string Texts(Kind kind) const;
    bool Has(Kind kind, const std::string& part) const;

    std::vector<Message> messages;
    std::vector<std::string> questions;
    int answer = 1;
    bool consoleOpened = false;
    int keyWaits = 0;

    struct FileRequest {
        Chooser kind;
        std::string caption, start, filter;
    };
    std::deque<std::string> fileAnswers;
    std::vector<FileRequest> fileRequests;
    std::deque<int> picks;
    // What each popup offered: its flat list of values.
    std::vector<std::vector<std::string>> popups;
    // "shown", the splash messages, "closed".
    std::vector<std::string> splash;
};

} // namespace promwright
