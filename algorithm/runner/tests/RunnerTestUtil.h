#pragma once

// Shared set-up of the algorithm processor's tests: algorithm files written
// on the fly, a runner over the recording port, fuse-data sets, files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "algorithm/runner/SvpRunner.h"
#include "algorithm/runner/tests/RecordingPort.h"
#include "algorithm/tests/AlgorithmTestUtil.h"
#include "base/ErrorHandler.h"
#include "fusedata/SvpData.h"

namespace runnertest {

namespace fs = std::filesystem;

// The program directory of the build: the catalogue and the DTDs.
inline const std::string kProgramDir = TARKON_BIN_DIR;
inline const std::string kAlgorithmDir = TARKON_SOURCE_DIR "/data/DataBase/Algorithms";
inline const std::string kFixtures = TARKON_SOURCE_DIR "/algorithm/runner/tests/data";

using algotest::ReadFile;
using algotest::TempDir;
using algotest::WriteFile;

// An algorithm file: the operation list (lines of "name" = { functions };),
// the script, and optionally parameters, data fields and interface pins.
struct AlgorithmText {
    std::string operations;
    std::string script;
    std::string parameters;
    std::string data;
    std::string pins;

    std::string Xml() const
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE SVF_Plus SYSTEM \"SVF_Plus.dtd\">\n"
               "<SVF_Plus version=\"1.0\">\n"
               "<Setup><StackSize>32</StackSize><Interface protocol=\"JTAG_1149.1\">" +
               pins + "</Interface></Setup>\n<Parameter>" + parameters + "</Parameter>\n<Data>" + data +
               "</Data>\n<Operation_List label=\"Default\">\n" + operations +
               "\n</Operation_List>\n<Script><![CDATA[\n" + script + "\n]]></Script>\n</SVF_Plus>\n";
    }
};

// A fuse-data set with one field of rows given as hexadecimal digits.
inline void AddField(SvpData& data, const std::string& name, int width, const std::vector<std::string>& rows)
{
    SVFDataField* field = data.AddDataField();
    field->SetFieldName(name.c_str());
    for (const std::string& hex : rows) {
        BByteBuffer* row = field->AddRow(width);
        std::string h = hex.size() % 2 ? "0" + hex : hex;
        for (size_t i = 0; i < h.size(); i += 2) {
            BByteBuffer* last = row->GetLastBlock(row);
            const auto b = static_cast<unsigned char>(std::stoi(h.substr(i, 2), nullptr, 16));
            if (!last->WriteData(b))
                last->AllocateNewBlock()->WriteData(b);
        }
    }
}

// A runner over the recording port and settings, with the build's catalogue.
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner.SetRunnerPort(&port);
        runner.SetCableSettings(&settings);
        ASSERT_EQ(runner.Initialize(kProgramDir.c_str()), 0);
    }

    // Writes and loads the algorithm; the calls of the loading are dropped.
    int Load(const AlgorithmText& algorithm)
    {
        const std::string file = dir.File("algorithm.svp");
        WriteFile(file, algorithm.Xml());
        const int rc = runner.LoadSVPFile(file.c_str());
        port.calls.clear();
        return rc;
    }

    // An algorithm whose operation "Run" calls fnMain with the body given.
    int LoadMain(const std::string& body, const std::string& rootDeclarations = "")
    {
        AlgorithmText a;
        a.operations = "\"Run\" = { fnMain };";
        a.script = rootDeclarations + "\nfunction fnMain {\n" + body + "\n}\n";
        return Load(a);
    }

    int Run(const char* operation = "Run")
    {
        const int rc = runner.Execute(operation);
        // The operation's name goes first; the rest is the algorithm's.
        if (!port.calls.empty() && port.calls.front().rfind("SetOperationName", 0) == 0)
            port.calls.erase(port.calls.begin());
        return rc;
    }

    std::string LastError() const
    {
        ErrorHandler* errors = runner.GetErrorHandler();
        const int n = errors != nullptr ? errors->GetNumberOfErrorOccured() : 0;
        return n > 0 ? errors->GetErrorOccured(n - 1) : "";
    }

    std::string AllErrors() const
    {
        ErrorHandler* errors = runner.GetErrorHandler();
        std::string all;
        for (int i = 0; errors != nullptr && i < errors->GetNumberOfErrorOccured(); ++i)
            all += errors->GetErrorOccured(i);
        return all;
    }

    TempDir dir{"runner"};
    RecordingPort port;
    RecordingSettings settings;
    SvpRunner runner;
};

} // namespace runnertest
