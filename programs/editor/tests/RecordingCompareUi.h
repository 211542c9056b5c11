#pragma once

#include <string>
#include <vector>

#include "programs/editor/DataCompare.h"

namespace editortest {

// The comparison's window in a test: what it says kept, every question
// answered with answer.
struct RecordingCompareUi : editor::CompareUi {
    std::vector<std::string> messages, questions;
    bool answer = true;
    void Message(const std::string& text) override { messages.push_back(text); }
    bool AskYesNo(const std::string& question) override
    {
        questions.push_back(question);
        return answer;
    }
};

} // namespace editortest
