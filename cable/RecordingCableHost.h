#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cable/CInterface.h"
#include "cable/CableSetupHost.h"

namespace cablelink {

// A cable dialog host for tests and screens: the settings in a map, every
// log line, message, box and question recorded (from any thread), questions
// answered by a script, the signal-test cable started by a hook.
class RecordingCableHost : public CableSetupHost {
public:
    std::map<std::string, std::string> settings;
    std::vector<std::string> logs, messages, boxes, questions, opened;
    std::vector<bool> answers; // used first, in order; then `answer`
    bool answer = true;
    // Told of every question before it is answered (a test plugs a cable in).
    std::function<void(const std::string&)> asked;
    std::string programDirectory = "/opt/tarkon";
    std::string logFile;
    std::vector<std::string> serialPorts;
    bool editorStarts = true;
    // The signal-test start; none: a fresh cable object, ready.
    std::function<int(std::unique_ptr<CInterface>&, const std::function<void(int)>&)> start;

    std::string ReadSetting(const std::string& key) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto it = settings.find(key);
        return it == settings.end() ? std::string() : it->second;
    }
    void WriteSetting(const std::string& key, const std::string& value) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        settings[key] = value;
    }
    void WriteLog(const std::string& text) override { Add(logs, text); }
    void Message(const std::string& text) override { Add(messages, text); }
    void Box(const std::string& text) override { Add(boxes, text); }
    bool Ask(const std::string& question) override
    {
        if (asked)
            asked(question);
        std::lock_guard<std::mutex> lock(m_lock);
        questions.push_back(question);
        if (answers.empty())
            return answer;
        const bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::string ProgramDirectory() override { return programDirectory; }
    std::string LogFileName() override { return logFile; }
    int StartSignalCable(std::unique_ptr<CInterface>& cable, const std::function<void(int)>& led) override
    {
        if (start)
            return start(cable, led);
        cable = std::make_unique<CInterface>();
        return 1;
    }
    std::vector<std::string> SerialPorts() override { return serialPorts; }
    bool OpenTextFile(const std::string& path) override
    {
        Add(opened, path);
        return editorStarts;
    }

    std::string Joined(const std::vector<std::string>& lines) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::string all;
        for (const std::string& l : lines)
            all += l;
        return all;
    }

private:
    void Add(std::vector<std::string>& to, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        to.push_back(text);
    }
    mutable std::mutex m_lock;
};

} // namespace cablelink
