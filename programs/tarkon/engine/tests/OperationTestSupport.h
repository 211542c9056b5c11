#pragma once

// The operation steps against an algorithm processor that answers from a
// script: each operation's results in turn (0 once none is left) and what
// it leaves behind, such as the read-back file a read writes.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "fusedata/SvpData.h"
#include "fusedata/SvpDataCodec.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/tests/EngineTestSupport.h"

namespace enginetest {

struct ScriptedBoard {
    std::map<std::string, std::deque<int>> results;
    std::map<std::string, std::function<void()>> effects;
    std::vector<std::string> ran;
    // The protected flag of the fuse data each run was given.
    std::vector<bool> protectedFlags;
};

class ScriptedBoardSessions : public engine::AlgorithmSessions {
public:
    explicit ScriptedBoardSessions(ScriptedBoard& board) : m_board(board) {}
    std::unique_ptr<engine::AlgorithmSession> Make() override { return std::make_unique<Session>(m_board); }

private:
    class Session : public engine::AlgorithmSession {
    public:
        explicit Session(ScriptedBoard& b) : m(b) {}
        int Load(const std::string&, const std::string&) override { return 0; }
        void SetData(SvpData* data, bool) override { m_data = data; }
        void InitState(int, std::optional<int>, int) override {}
        int Execute(const std::string& operation, int) override
        {
            m.ran.push_back(operation);
            m.protectedFlags.push_back(m_data != nullptr && m_data->GetProtected());
            if (auto effect = m.effects.find(operation); effect != m.effects.end())
                effect->second();
            std::deque<int>& queue = m.results[operation];
            if (queue.empty())
                return 0;
            const int result = queue.front();
            queue.pop_front();
            return result;
        }
        void WrapState(int) override {}
        int ReturnCode() const override { return 0; }
        std::string LastError() const override { return ""; }

    private:
        ScriptedBoard& m;
        SvpData* m_data = nullptr;
    };
    ScriptedBoard& m_board;
};

// Editors that answer from a script (none: cancelled, also once the
// script is used up) and keep what they were opened with.
class ScriptedStepDialogs : public engine::StepDialogs {
public:
    std::optional<std::string> EditRegister(const engine::RegisterEdit& request) override
    {
        requests.push_back(request);
        if (answers.empty())
            return std::nullopt;
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> DeviceStatus(const std::string& device, const std::string& bits) override
    {
        statusShown.push_back(device + ":" + bits);
        return statusAnswer;
    }
    void StatusRegister(const std::string& value, int kind) override
    {
        statusRegisters.push_back(value + ":" + std::to_string(kind));
    }
    // The file's bytes when the editor opens; tagAnswer's set is handed out
    // once (none: cancelled).
    std::optional<std::unique_ptr<SvpData>> EditTagMemory(const std::string&, const std::string& dataFile) override
    {
        std::ifstream in(dataFile, std::ios::binary);
        tagBytes.push_back(std::string(std::istreambuf_iterator<char>(in), {}));
        if (!tagAnswer)
            return std::nullopt;
        return std::move(*tagAnswer);
    }
    // The EBR editor's file is gone after the step: its text is kept.
    void ShowEbr(const engine::EbrView& request) override
    {
        ebrViews.push_back(request);
        std::ifstream in(request.dataFile, std::ios::binary);
        ebrFiles.push_back(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    std::deque<std::optional<std::string>> answers;
    std::vector<engine::RegisterEdit> requests;
    std::vector<engine::EbrView> ebrViews;
    std::vector<std::string> ebrFiles;
    std::optional<std::unique_ptr<SvpData>> tagAnswer;
    std::vector<std::string> tagBytes;
    std::optional<std::string> statusAnswer;
    std::vector<std::string> statusShown;     // device:bits
    std::vector<std::string> statusRegisters; // value:kind
};

// The files a reader of fuse-data files needs in the program folder.
inline void ProvideFuseDataFiles(const std::string& startDir)
{
    namespace fs = std::filesystem;
    for (const char* name : {"DIV_Avid_Iviz.dtd", "ErrorList.txt"})
        if (!fs::exists(startDir + "/" + name))
            fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/data/" + name, startDir + "/" + name);
}

// Writes a fuse-data file as an algorithm's read leaves it.
inline void WriteFuseData(const std::string& startDir, const std::string& path, SvpData* data)
{
    ProvideFuseDataFiles(startDir);
    SvpDataCodec writer;
    ASSERT_EQ(writer.InitSvpDataFile(path.c_str(), startDir.c_str(), "WRITE"), 0);
    writer.SetSvpData(data);
    ASSERT_EQ(writer.Write(), 0);
}

// A window-mode engine over the scripted board, one device "A" in one
// chain, its algorithm file in the shell's folder.
struct StepShell {
    StepShell()
    {
        device = s.Chain({"A"})->GetDevice(0);
        device->SetFamily("SimFuse");
        s.engine->SetAlgorithmSessions(&sessions);
        s.shell.UseLog();
        step.device = device;
        step.algorithmFile = s.shell.folder.File("A0.svp");
    }
    // The engine again, with key dialogs.
    void UseDialogs(engine::KeyDialogs* dialogs)
    {
        s.engine = std::make_unique<ChainEngine>(s.shell.context, *s.view, dialogs);
        s.engine->SetAlgorithmSessions(&sessions);
    }
    void Operation(const char* name)
    {
        device->SetOperation(name);
        step.operation = name;
    }
    // The repetition's steps afresh.
    engine::OperationStep& Steps()
    {
        step.stepResult = 0;
        step.endDevice = false;
        s.engine->OperationSteps(step);
        return step;
    }
    std::string Status() const { return s.view->Rows().GetItemText(0, "Status"); }
    std::string ReadBack() const { return s.shell.folder.File("A0.bjd"); }

    EngineShell s;
    ScriptedBoard board;
    ScriptedBoardSessions sessions{board};
    XcfChainDev* device = nullptr;
    engine::OperationStep step;
};

} // namespace enginetest
