#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class AtomicFile;
}

namespace ateout {

class Dialect;

// Where each pin's state lies in a vector; -1 for a pin the vector has not.
struct PinLayout {
    int tms = 0, tck = 1, tdi = 2, tdo = 3, bscan = 4, trst = -1;
    int width = 5;
    bool fromProject = false;
    std::vector<std::string> order; // pin names as the note lists them
};

// What a run was asked for.
struct RunOptions {
    std::string dialect;
    int vectorsPerFile = 0;
    std::string outFile;
    std::string header;
    bool numbered = false;
    std::string dialectParam;
    bool legacyPinNames = false;
    bool splitAtClock = false;
};

// The state of one tester program run: its output file and counters, and
// the state its dialect keeps between vectors.
class AteWriter {
public:
    AteWriter(const RunOptions& options, const PinLayout& pins, std::unique_ptr<Dialect> dialect);
    ~AteWriter();
    AteWriter(const AteWriter&) = delete;
    AteWriter& operator=(const AteWriter&) = delete;

    const RunOptions& Options() const { return m_options; }
    const PinLayout& Pins() const { return m_pins; }
    Dialect& Language() { return *m_dialect; }

    // Output; "\n" is written as CR LF. Nothing is written after a failure.
    void Put(const std::string& text);
    int Error() const { return m_error; }
    void Fail(int result)
    {
        if (m_error == 0)
            m_error = result;
    }

    // Files: the first one, a split to the next numbered one, appending for a
    // second chain. Each is written beside its target and replaces it only
    // when Commit puts the whole run in place: a run that fails leaves every
    // target as it was.
    int OpenFirst();
    void Split(bool userHeader);
    int Reopen();
    void Close();
    int Commit();
    int FilesOpened() const { return m_filesOpened; }
    // The files this run put in place.
    int FilesKept() const { return m_filesKept; }

    // Counting and splitting.
    void Count(int vectors)
    {
        m_fileVectors += vectors;
        m_runVectors += vectors;
    }
    long RunVectors() const { return m_runVectors; }
    int FileVectors() const { return m_fileVectors; }
    void RestartCount(int at) { m_fileVectors = at; }
    bool SplitDue() const;
    long NextVectorNumber() { return ++m_vectorNumber; }

    // The line writer: a vector, a wait, a message or a note.
    void WriteLine(const std::string& line);

    // The vector state of the other dialects than "tst".
    std::string previous;
    char deferredTdo = 0; // 0: none pending
    std::string lastWritten; // teral200: per pin, the state last written
    bool tckDrivenLow = true;
    long separator = 0;
    int unit = 0;
    double cycleMs = 0.001;

private:
    std::string FileName(int number) const;
    int Open(const std::string& name, bool append);

    RunOptions m_options;
    PinLayout m_pins;
    std::unique_ptr<Dialect> m_dialect;
    std::FILE* m_file = nullptr;
    std::string m_currentName; // where the current file's bytes go until Commit
    std::vector<std::unique_ptr<platform::AtomicFile>> m_outputs;
    int m_filesOpened = 0;
    int m_filesKept = 0;
    int m_nextNumber = 0;
    int m_fileVectors = 0;
    long m_runVectors = 0;
    long m_vectorNumber = 0;
    int m_error = 0;
};

// Without leading and trailing characters below 33 and DEL.
std::string Trimmed(const std::string& text);
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix);
std::string Upper(std::string text);
std::string Lower(std::string text);
// The wait time of a wait line in milliseconds: 0 to kMaxWaitMilliseconds
// (the largest count of milliseconds an int holds, some 24 days).
inline constexpr double kMaxWaitMilliseconds = 2147483647.0;
double WaitMilliseconds(const std::string& line);
// The numbered file name: the folder and the first four characters of the
// base name of outFile, the number in four digits and the extension.
std::string NumberedFileName(const std::string& outFile, int number, const std::string& extension);
// The 24-character local time text of the clock.
std::string TimeText();

} // namespace ateout
