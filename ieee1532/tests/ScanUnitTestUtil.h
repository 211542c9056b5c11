#pragma once

// Helpers of the programming unit's tests: a fresh unit per test, files in
// a scratch directory, the log file's lines.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ieee1532/BsMessageLog.h"
#include "ieee1532/BsUnit.h"

namespace bstest {

inline std::string Board(const std::string& name)
{
    return std::string(TARKON_SOURCE_DIR) + "/sim/boards/" + name;
}

inline std::string Data(const std::string& name)
{
    return std::string(IEEE1532_TEST_DATA) + "/" + name;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The lines of a log file (CR LF or LF ends).
inline std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& l : lines)
        if (l == text)
            return true;
    return false;
}

inline bool HasLineContaining(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

// The text with the first `from` replaced by `to` (unchanged when absent).
inline std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Each test starts from a fresh unit and a scratch directory of its own.
class UnitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BsUnit::Reset();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // One level deep also for a parameterised test, whose names hold '/',
        // so that TearDown's removal leaves nothing behind.
        std::string test = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(test.begin(), test.end(), '/', '_');
        m_dir = std::filesystem::temp_directory_path() / ("scanunit-" + std::to_string(getpid()) + "-" + test);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        BsUnit::Reset();
        std::filesystem::remove_all(m_dir);
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const
    {
        WriteFile(Path(name), text);
        return Path(name);
    }

    std::filesystem::path m_dir;
};

// The messages the log holds, one formatted line each.
inline std::vector<std::string> LogLines()
{
    std::vector<std::string> lines;
    BsMessageLog::Instance().WriteTo([&](const std::string& l) { lines.push_back(l); });
    return lines;
}

} // namespace bstest

#include "ieee1532/BsDevice.h"
#include "ieee1532/BsExporter.h"
#include "ieee1532/BsdlCompile.h"

namespace bstest {

// The CPLD's BSDL file with flows, procedures and actions of a test's own
// (the mandatory procedures are added).
inline std::string IscBsdl(const std::string& flows, const std::string& procedures, const std::string& actions)
{
    const std::string text = ReadFile(Board("cpld1532.bsd"));
    const size_t from = text.find("attribute ISC_FLOW");
    const size_t to = text.find("attribute ISC_ILLEGAL_EXIT");
    return text.substr(0, from) + "attribute ISC_FLOW of SIM_CPLD32 : entity is \"" + flows +
           ", FLOW_DONE Initialize (ISC_NOOP 1:1 wait TCK 1)\";\n" +
           "attribute ISC_PROCEDURE of SIM_CPLD32 : entity is \"" + procedures +
           ", proc_program_done = (FLOW_DONE), proc_error_exit = (FLOW_DONE)\";\n" +
           "attribute ISC_ACTION of SIM_CPLD32 : entity is \"" + actions + "\";\n" + text.substr(to);
}

// Compiles a BSDL text; the test fails (and null comes back) when it does not compile.
inline std::unique_ptr<BsDevice> Compile(const std::string& path)
{
    try {
        return BsCompileBsdl(path);
    } catch (const BsErrorList& list) {
        std::string text;
        for (const BsMessage& m : list.Messages().messages)
            text += m.Format() + "\n";
        ADD_FAILURE() << text;
    }
    return nullptr;
}

// An exporter that writes down what it is asked to do, one line per state.
class RecordingExporter : public BsExporter {
public:
    explicit RecordingExporter(std::vector<std::string>& out) : m_out(out) {}
    void Open() override { m_out.push_back("open"); }
    void Close() override { m_out.push_back("close"); }
    void Initialize(const BsState& s) override { m_out.push_back("init" + Comment(s)); }
    void ShiftInstruction(const BsBitString& b, const BsState& s) override
    {
        m_out.push_back("ir " + b.Text() + Comment(s));
    }
    void ShiftData(const BsBitString& b, const BsState& s) override { m_out.push_back("dr " + b.Text() + Comment(s)); }
    void ShiftDataCompare(const BsBitString& e, const BsBitString& m, const BsState& s) override
    {
        m_out.push_back("capture " + e.Text() + "/" + m.Text() + Comment(s));
    }
    void Wait(const BsWaitTime& w, const BsState&) override
    {
        m_out.push_back("wait " + std::to_string(w.tck) + " " + std::to_string(w.seconds));
    }

private:
    static std::string Comment(const BsState& s) { return s.GetComment().empty() ? "" : " " + s.GetComment(); }
    std::vector<std::string>& m_out;
};

} // namespace bstest
