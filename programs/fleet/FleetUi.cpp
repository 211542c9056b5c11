/*
 * Gives the console form of the station's interface, which prints texts and declines questions
 * without waiting for input, and the recording form, which stores what it is shown and answers
 * from preset values.
 */
#include "programs/fleet/FleetUi.h"

#include <cstdio>

#include "rules/ConverterRunner.h"

namespace fleet {

void ConsoleUi::AppendStatus(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed at once, so the text does not wait in the buffer while a child runs.
    std::fflush(stdout);
}

void ConsoleUi::MessageBox(const std::string& text)
{
    AppendStatus(text);
    if (text.empty() || text.back() != '\n')
        AppendStatus("\n");
}

bool ConsoleUi::YesNo(const std::string& text)
{
    MessageBox(text);
    return false;
}

int ConsoleUi::YesNoCancel(const std::string& text)
{
    MessageBox(text);
    return 2;
}

bool ConsoleUi::ViewFile(const std::string& path)
{
    return rules::StartProcess("xdg-open", {path}, "") > 0;
}

bool RecordingUi::YesNo(const std::string& text)
{
    questions.push_back(text);
    return yesNoAnswer;
}

int RecordingUi::YesNoCancel(const std::string& text)
{
    questions.push_back(text);
    // Answers are used up from the front; an empty list gives 2, Cancel.
    if (answers.empty())
        return 2;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

void RecordingUi::ShowBoard(int board, BoardState state)
{
    if (board >= 1 && board <= 8)
        rows[board - 1].state = state;
}

void RecordingUi::ShowCounters(int board, int pass, int fail)
{
    if (board >= 1 && board <= 8) {
        rows[board - 1].pass = pass;
        rows[board - 1].fail = fail;
    }
}

void RecordingUi::ShowChecked(int board, bool checked)
{
    if (board >= 1 && board <= 8)
        rows[board - 1].checked = checked;
}

bool RecordingUi::TakeEscape()
{
    // Each look is counted, so the match is met once: escapeAtLook 2 makes the third call true,
    // and -1 none.
    return escapeLooks++ == escapeAtLook;
}

bool RecordingUi::AskSavePath(std::string& path)
{
    path = savePath;
    return !savePath.empty();
}

} // namespace fleet
