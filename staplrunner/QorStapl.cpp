/*
 * Runs one STAPL action from a program file and turns whatever happens into a result number and
 * one closing line of text. qorSTAPL loads the program, checks its CRC, picks the cable or an SVF
 * text as the target, then lets a StaplRun initialise and go. Errors leave early through lastWord,
 * which gives the closing line to the caller's outcome or else appends it to the log. The SVF file
 * is written only after a run without an interpreter error, and the program's exit code is judged
 * last.
 */
#include "staplrunner/QorStapl.h"

#include <cstdio>
#include <memory>
#include <string>

#include "base/FileDoor.h"
#include "base/WholeFile.h"
#include "cable/CableLink.h"
#include "cable/StopAwareWaits.h"
#include "platform/filewriter/AtomicFile.h"
#include "staplrunner/CableBackend.h"
#include "staplrunner/StaplRun.h"
#include "staplrunner/SvfBackend.h"

namespace {

// A STAPL file larger than this is not a program anyone writes by hand or tool.
constexpr std::size_t kMaxProgramBytes = std::size_t{256} << 20;

// Messages go to the log file, appended line by line.
class LogOutput : public stapl::Output {
public:
    explicit LogOutput(std::string path) : m_path(std::move(path)) {}
    void Message(const std::string& text) override { Append(text); }
    void Trace(const std::string& text) override { Append(text); }

private:
    // The file is opened and closed for each piece of text, so nothing stays in a buffer here
    // while the run goes on. Binary mode keeps line ends as given. When the file cannot be opened
    // the text is dropped and the run continues.
    void Append(const std::string& text)
    {
        if (m_path.empty())
            return;
        if (std::FILE* f = bkit::OpenForWriting(m_path, "ab", bkit::WritePermit::Log(""))) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    std::string m_path;
};

// Copies bit by bit through SetBit, so only the source's packing is spelt out here: of 10 bits, k
// = 9 is byte 1 shifted right by 6. A null pattern keeps its bit count but leaves data empty, and
// a negative count becomes 0.
stapl::RunRequest::Padding Unpack(int bits, const unsigned char* bytes)
{
    stapl::RunRequest::Padding p;
    p.bits = bits > 0 ? bits : 0;
    if (bytes && p.bits > 0) {
        p.data.assign(static_cast<size_t>((p.bits + 7) / 8), 0);
        for (int k = 0; k < p.bits; ++k)
            stapl::SetBit(p.data, k, (bytes[k / 8] >> (7 - k % 8)) & 1);
    }
    return p;
}

} // namespace

std::string stapl::ActionOfOperation(const std::string& operation)
{
    // Without a quote, find gives npos and substr takes the whole text. PROGRAM "all banks" gives
    // PROGRAM.
    std::string action = operation.substr(0, operation.find('"'));
    const size_t b = action.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    return action.substr(b, action.find_last_not_of(" \t\r\n") - b + 1);
}

int qorSTAPL(const char* file, const char* action, int tirBits, const unsigned char* tir, int tdrBits,
             const unsigned char* tdr, int hirBits, const unsigned char* hir, int hdrBits, const unsigned char* hdr,
             int, int continueOnError, int tckMHz, int svfMode, const char* svfFile, const char* logFile,
             const char*, int resetAtStart, int resetAtEnd, int, int, stapl::QorStaplOutcome* outcome)
{
    LogOutput log(logFile ? logFile : "");
    // Cleared before anything can fail, so an early return leaves no values from a previous run.
    if (outcome)
        *outcome = stapl::QorStaplOutcome{};
    // The run's last word: the caller's to report when it asks for it.
    const auto lastWord = [&](const std::string& text, int result) {
        if (outcome)
            outcome->text = text;
        else
            log.Message(text + "\r\n");
        return result;
    };
    // The program stays in its file: statements are read again from there
    // as they run, so memory does not follow the file's size.
    stapl::StaplProgram program;
    // The starting value sends a null file name into the same branch as a file that cannot be
    // opened, without calling LoadFile.
    bkit::WholeFile opened = bkit::WholeFile::kCannotOpen;
    int rc = file ? program.LoadFile(file, kMaxProgramBytes, opened) : stapl::kFileAccess;
    if (opened != bkit::WholeFile::kRead)
        return lastWord(std::string("Cannot read the STAPL file ") + (file ? file : ""),
                        kQorStaplError + stapl::kFileAccess);
    // A file another program cuts short while it is read or run.
    const auto fileError = [&](int line) {
        return lastWord((line > 0 ? "Error on line " + std::to_string(line) + ": " : std::string("Error: ")) +
                            stapl::ErrorText(stapl::kFileAccess) + ": the STAPL file " + file +
                            " was cut short or could not be read while it ran",
                        kQorStaplError + stapl::kFileAccess);
    };
    if (rc == stapl::kFileAccess)
        return fileError(program.ErrorLine());
    if (rc != 0)
        return lastWord("Error on line " + std::to_string(program.ErrorLine()) + ": " + stapl::ErrorText(rc),
                        kQorStaplError + rc);
    uint16_t expected = 0, actual = 0;
    // Only these two results end the run; whatever else CheckCrc returns lets it go on.
    const int crc = program.CheckCrc(expected, actual);
    if (crc == stapl::kFileAccess)
        return fileError(0);
    if (crc == stapl::kCrcMismatch) {
        char line[96];
        std::snprintf(line, sizeof line, "CRC mismatch: expected %04X, actual %04X", expected, actual);
        return lastWord(line, kQorStaplError + stapl::kCrcMismatch);
    }

    std::unique_ptr<stapl::TapBackend> backend;
    // Borrowed from backend, which owns it; non-null also marks an SVF run further down.
    stapl::SvfBackend* svf = nullptr;
    if (svfMode) {
        auto own = std::make_unique<stapl::SvfBackend>();
        svf = own.get();
        backend = std::move(own);
    } else {
        // On leaving the function, by whichever return, the backend's destructor flushes the last
        // scan and restores the engine's frequency. A cap of 25 MHz is passed as 25000000 Hz.
        backend = std::make_unique<stapl::CableBackend>(tckMHz > 0 ? tckMHz * 1e6 : 0);
    }
    stapl::RunRequest request;
    request.action = action ? action : "";
    request.continueOnError = continueOnError != 0;
    request.chainTir = Unpack(tirBits, tir);
    request.chainTdr = Unpack(tdrBits, tdr);
    request.chainHir = Unpack(hirBits, hir);
    request.chainHdr = Unpack(hdrBits, hdr);
    // Without a reset the run starts where the cable engine last left the
    // TAP; where it does not know, a reset is the only safe start.
    request.startAtIdle = resetAtStart == 0 && (svfMode || fnGetCurrentState() == IDLE);
    request.resetAtEnd = resetAtEnd != 0;

    stapl::StaplRun run(program, *backend, log);
    run.SetStopCheck(cablelink::StopAsked);
    // Go is skipped when Init fails, and both report through the same code and ErrorLine.
    rc = run.Init(request);
    if (rc == 0)
        rc = run.Go();
    if (rc == stapl::kFileAccess)
        return fileError(run.ErrorLine());
    if (rc != 0)
        return lastWord("Error on line " + std::to_string(run.ErrorLine()) + ": " + stapl::ErrorText(rc),
                        kQorStaplError + rc);
    // This comes before the exit code is looked at, so a program that exits with nonzero still
    // leaves its SVF file. A short write skips Commit.
    if (svf) {
        platform::AtomicFile out;
        if (!svfFile || !out.Open(svfFile) ||
            std::fwrite(svf->Text().data(), 1, svf->Text().size(), out.Stream()) != svf->Text().size() ||
            !out.Commit()) {
            if (outcome)
                outcome->writeError = out.GetError();
            return lastWord(std::string("Cannot write the SVF file ") + (svfFile ? svfFile : ""),
                            kQorStaplError + stapl::kFileAccess);
        }
    }
    const char* exitText = stapl::ExitText(run.ExitCode(), program.Jam1());
    const std::string exitLine =
        "Exit code = " + std::to_string(run.ExitCode()) + "... " + (*exitText ? exitText : "Unknown exit code");
    // A nonzero exit code wins over failed compares, and comparesPassedOver then stays false.
    if (run.ExitCode() != 0)
        return lastWord(exitLine, run.ExitCode());
    // Lets the caller tell a 1 for passed-over compares from a program that itself exited with 1.
    if (outcome)
        outcome->comparesPassedOver = run.CompareFailed();
    return lastWord(exitLine, run.CompareFailed() ? 1 : 0);
}
