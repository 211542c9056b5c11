#pragma once

#include <map>
#include <string>
#include <vector>

#include "widgets/models/WidgetHost.h"

namespace widgets {

// A widget host for tests, screens and benchmarks: settings in a map
// ("section/entry"), every box, question and log line recorded, questions
// answered by a script.
class RecordingHost : public WidgetHost {
public:
    std::map<std::string, std::string> profile;
    std::vector<std::string> boxes, messages, questions;
    // The answer to every question; `answers`, when not empty, is used first, in order.
    bool answer = true;
    std::vector<bool> answers;
    // Every profile write fails (a read-only profile).
    bool failWrites = false;

    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& fallback) override
    {
        const auto it = profile.find(section + "/" + entry);
        return it == profile.end() ? fallback : it->second;
    }
    int GetProfileInt(const std::string& section, const std::string& entry, int fallback) override
    {
        const auto it = profile.find(section + "/" + entry);
        if (it == profile.end())
            return fallback;
        try {
            return std::stoi(it->second);
        } catch (...) {
            return fallback;
        }
    }
    bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override
    {
        if (failWrites)
            return false;
        profile[section + "/" + entry] = value;
        return true;
    }
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value) override
    {
        return WriteProfileString(section, entry, std::to_string(value));
    }
    void ShowMessageBox(const std::string& text) override { boxes.push_back(text); }
    bool AskYesNo(const std::string& question) override
    {
        questions.push_back(question);
        if (answers.empty())
            return answer;
        const bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    void LogMessage(const std::string& text) override { messages.push_back(text); }

    const std::string& LastBox() const
    {
        static const std::string none;
        return boxes.empty() ? none : boxes.back();
    }
};

} // namespace widgets
