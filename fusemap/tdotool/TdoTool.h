#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/FileDoor.h"
#include "fusemap/runtime/ScanChannel.h"

namespace platform {
class AtomicFile;
}

namespace tdo {

// Results of the two jobs.
enum ToolResult { kToolOk = 0, kToolIdMismatch = -3, kToolBadData = 6 };

using Prompter = std::function<char(const std::string& question, const std::string& allowed)>;
using MessageSink = std::function<void(int level, const std::string& text)>;

// One run of the TDO extraction tool over a player's results file.
class Tool : public fmap::rt::Reporter {
public:
    Tool();
    ~Tool() override;

    void SetPrompter(Prompter p) { m_prompter = std::move(p); }
    void SetMessageSink(MessageSink s) { m_sink = std::move(s); }
    // An existing output file is replaced without a question.
    void SetOverwrite(bool on) { m_overwrite = on; }

    // Writes the read-back rows as a row file. With a row width, only the
    // scans of that length are fuse rows (the device's rows may be 32 bits
    // wide, as its ID and USERCODE are); without, every scan is one.
    int GetTdo(int argc, const char* const* argv, int rowLimit, int rowWidth = 0);
    // Compares the ID read back by a 32-bit scan with the expected one; texts are bit 0 first.
    int GetId(int argc, const char* const* argv, std::string* idRead, std::string* idExpected);

    const std::string& LastError() const { return m_lastError; }

    void Report(int level, const std::string& text, fmap::rt::FileChannel* ch, bool pushBack) override;

private:
    struct Stop {};
    bool Start(int argc, const char* const* argv);
    bool ReadHex(std::vector<int>* bits, bool whole = true);
    void SkipTo(char c);
    void Finish();
    // Puts the written output in place; false when it could not be.
    bool CommitOutput();
    bool NextStatementToken();
    void WriteBits(const std::vector<int>& bits);

    fmap::rt::Scanner m_scanner;
    Prompter m_prompter;
    MessageSink m_sink;
    bool m_overwrite = false;
    long m_debug = 0;
    std::string m_input, m_output;
    bool m_haveOutput = false;
    std::unique_ptr<fmap::rt::FileChannel> m_in;
    bkit::FileUse m_inputUse; // the results file, which no output may replace
    // The output replaces its file only when the job went well.
    std::unique_ptr<platform::AtomicFile> m_atomic;
    std::FILE* m_out = nullptr;
    long m_scanLength = 0;
    bool m_headerTrailer = false; // the statement is HIR, HDR, TIR or TDR
    long m_digits = 0;
    bool m_good = true;
    std::string m_lastError;
};

} // namespace tdo
