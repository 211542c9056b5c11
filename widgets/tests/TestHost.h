/*
 * Stands in for a widget host in tests: profile reads and writes work on a map in memory, and
 * whatever a widget shows, asks or logs is recorded instead of displayed. A test sets the map, the
 * scripted answer and the write failure first, runs the widget, then inspects the map and the
 * vectors.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "widgets/models/WidgetHost.h"

namespace widgets::test {

// A widget host over a map, with scripted answers and what was shown.
class TestHost : public WidgetHost {
public:
    std::map<std::string, std::string> profile; // "section/entry"
    std::vector<std::string> boxes, messages, questions;
    bool answer = true;
    // Fails both kinds of write, since the int one goes through the string one; the map then stays
    // unchanged.
    bool failWrites = false;

    std::string GetProfileString(const std::string& s, const std::string& e, const std::string& f) override
    {
        const auto it = profile.find(s + "/" + e);
        return it == profile.end() ? f : it->second;
    }
    int GetProfileInt(const std::string& s, const std::string& e, int f) override
    {
        const auto it = profile.find(s + "/" + e);
        if (it == profile.end())
            return f;
        // stoi throws on text with no leading number and on overflow, and both give the fallback;
        // "12ab" still reads as 12.
        try {
            return std::stoi(it->second);
        } catch (...) {
            return f;
        }
    }
    bool WriteProfileString(const std::string& s, const std::string& e, const std::string& v) override
    {
        if (failWrites)
            return false;
        profile[s + "/" + e] = v;
        return true;
    }
    bool WriteProfileInt(const std::string& s, const std::string& e, int v) override
    {
        return WriteProfileString(s, e, std::to_string(v));
    }
    void ShowMessageBox(const std::string& text) override { boxes.push_back(text); }
    bool AskYesNo(const std::string& q) override
    {
        questions.push_back(q);
        return answer;
    }
    void LogMessage(const std::string& text) override { messages.push_back(text); }
};

} // namespace widgets::test
