/*
 * Sorts each line of a run to the dialect method that renders it and manages the files the text
 * goes to. WriteLine picks the method by how the line begins; the dialect calls back into Put for
 * text, Count for vectors and Split when a file is full. Open gives each new file a temporary path
 * and keeps its AtomicFile in m_outputs until Commit puts them in place. The first failure stays
 * in m_error, and from then on Put and WriteLine do nothing.
 */
#include "converters/ateout/AteWriter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "base/FileDoor.h"
#include "converters/ateout/AteOut.h"
#include "converters/ateout/Dialects.h"
#include "platform/filewriter/AtomicFile.h"

namespace ateout {

std::string Trimmed(const std::string& text)
{
    auto keep = [](char c) {
        // As unsigned, bytes from 128 up pass the test below instead of looking negative.
        const auto u = static_cast<unsigned char>(c);
        return u >= 33 && u != 127;
    };
    size_t from = 0;
    size_t to = text.size();
    while (from < to && !keep(text[from]))
        ++from;
    while (to > from && !keep(text[to - 1]))
        --to;
    return text.substr(from, to - from);
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The value is expected after the eight characters of "N$ wait ". "N$ wait 50m" gives 50 and "N$
// wait 500u" gives 0.5.
double WaitMilliseconds(const std::string& line)
{
    if (line.size() < 9)
        return 0;
    const std::string rest = line.substr(8);
    size_t at = 0;
    while (at < rest.size() && (rest[at] == ' ' || rest[at] == '\t'))
        ++at;
    double value = 0;
    // from_chars skips no blanks, hence the loop above, and leaves value at 0 when it finds no
    // number.
    std::from_chars(rest.data() + at, rest.data() + rest.size(), value);
    if (rest.find('u') != std::string::npos)
        value /= 1000;
    // Finite and within what the dialects write as a count of milliseconds
    // (a text such as "inf" or thirty digits would overflow it).
    if (!(value > 0))
        return 0;
    return std::min(value, kMaxWaitMilliseconds);
}

// For out\board_a.tst, number 3 and extension .pcf the result is out/boar0003.pcf. A shorter base
// name is used whole, and numbers above 9999 take more digits.
std::string NumberedFileName(const std::string& outFile, int number, const std::string& extension)
{
    std::string name = outFile;
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    const std::filesystem::path path(name);
    std::string prefix = path.parent_path().string();
    std::string base = path.stem().string();
    if (!prefix.empty()) {
        prefix += '/';
    } else if (name.size() >= 2 && name[1] == ':') {
        // A name like C:prog.tst has a drive but no folder; the drive becomes the prefix and prog
        // the base.
        prefix = name.substr(0, 2);
        base = std::filesystem::path(name.substr(2)).stem().string();
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.4d", number);
    return prefix + base.substr(0, 4) + digits + extension;
}

namespace {

Clock& CurrentClock()
{
    // SetClock and TimeText share this one object; it is built on first use, so it is ready even
    // during static initialisation.
    static Clock clock;
    return clock;
}

} // namespace

void SetClock(Clock clock)
{
    CurrentClock() = std::move(clock);
}

std::string TimeText()
{
    const Clock& clock = CurrentClock();
    const std::time_t now = clock ? clock() : std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    // The fixed English names keep the text independent of the locale, and %2d pads the day so
    // that the length does not vary with it.
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12],
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
    return text;
}

AteWriter::AteWriter(const RunOptions& options, const PinLayout& pins, std::unique_ptr<Dialect> dialect)
    : m_options(options), m_pins(pins), m_dialect(std::move(dialect))
{
}

AteWriter::~AteWriter()
{
    Close();
}

void AteWriter::Put(const std::string& text)
{
    if (!m_file || m_error != 0)
        return;
    std::string out;
    out.reserve(text.size() + 8);
    // The files are opened in binary mode, so nothing else adds the CR.
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    if (std::fwrite(out.data(), 1, out.size(), m_file) != out.size())
        Fail(kCannotCreate);
}

std::string AteWriter::FileName(int number) const
{
    return NumberedFileName(m_options.outFile, number, m_dialect->Extension());
}

int AteWriter::Open(const std::string& name, bool append)
{
    Close();
    std::string path = name;
    if (!append) {
        // Written by a path of its own, so that thousands of split files
        // hold no stream each until they go in place.
        auto output = std::make_unique<platform::AtomicFile>();
        if (!output->OpenForPath(name)) {
            Fail(kCannotCreate);
            return kCannotCreate;
        }
        path = output->GetPath();
        m_outputs.push_back(std::move(output));
    }
    // The path is the output's own temporary file.
    m_file = bkit::OpenForWriting(path, append ? "ab" : "wb", {});
    if (!m_file) {
        Fail(kCannotCreate);
        return kCannotCreate;
    }
    // This is the temporary path and not the target, so Reopen appends to the bytes that Commit
    // will put in place.
    m_currentName = path;
    if (!append)
        ++m_filesOpened;
    return kPass;
}

int AteWriter::OpenFirst()
{
    // Numbering starts at 0000; without it the outFile name is used as it was given.
    const std::string name = m_options.numbered ? FileName(m_nextNumber++) : m_options.outFile;
    const int result = Open(name, false);
    if (result == kPass)
        m_dialect->Opening(*this, true);
    return result;
}

void AteWriter::Split(bool userHeader)
{
    // The closing lines must go out before Open closes the old file. The file's vector count is
    // not reset here; the dialect does that after the call.
    m_dialect->EndLines(*this, false);
    if (Open(FileName(m_nextNumber++), false) == kPass)
        m_dialect->Opening(*this, userHeader);
}

int AteWriter::Reopen()
{
    return Open(m_currentName, true);
}

void AteWriter::Close()
{
    // Buffered bytes are written here, so fclose can be the first to report a failure. Clearing
    // the pointer lets the destructor call Close again without effect.
    if (m_file && std::fclose(m_file) != 0)
        Fail(kCannotCreate);
    m_file = nullptr;
}

int AteWriter::Commit()
{
    Close();
    if (m_error != 0)
        return m_error;
    for (const std::unique_ptr<platform::AtomicFile>& output : m_outputs) {
        if (!output->Commit()) {
            Fail(kCannotCreate);
            return kCannotCreate;
        }
        ++m_filesKept;
    }
    m_outputs.clear();
    return kPass;
}

// With a limit of 1000 this turns true at the thousandth counted vector; the dialect then chooses
// where to cut. A limit of 0 or less means no split.
bool AteWriter::SplitDue() const
{
    return m_options.numbered && m_options.vectorsPerFile > 0 && m_fileVectors >= m_options.vectorsPerFile;
}

void AteWriter::WriteLine(const std::string& line)
{
    if (m_error != 0)
        return;
    // An empty line yields 0 and ends as a note. Waits begin with N$ as well, so they are tested
    // before the note branch.
    const char first = line.empty() ? 0 : line[0];
    if (first == '0' || first == '1' || first == 'C')
        m_dialect->Vector(*this, line);
    else if (StartsWithIgnoringCase(line, "n$ wait"))
        m_dialect->Wait(*this, line);
    else if (first == '!')
        m_dialect->Message(*this, line);
    else
        m_dialect->Note(*this, line);
}

} // namespace ateout
