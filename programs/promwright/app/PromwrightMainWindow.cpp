/*
 * Holds what the whole run shares: ini settings, log, device list, generator and command line.
 * Directory getters read the ini settings, and a missing one is stored with its default. Each
 * argument carries a used flag, set by the functions that read options, so ReportUnusedArguments
 * belongs after all of them. ParseEncryptionOptions walks the input files by a shared index that
 * ParseOneRecord and EncryptionOptions move on. The log mark separates lines already accounted for
 * from those a failure message may quote.
 */
#include "programs/promwright/app/PromwrightMainWindow.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/SameFile.h"
#include "devicedb/DeviceList.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/generators/CGenerateFile.h"

namespace {

// The window Instance gives. A new window remembers the one before it and puts it back when
// destroyed, so nested windows have to end in reverse order.
PromwrightMainWindow* g_current = nullptr;

const char* const kDirectory = "Directory";

std::string ParentOf(const std::string& path)
{
    // "/out/a.mcs" gives "/out", "/a.mcs" gives "/" and "a.mcs" gives ".", so the result is never
    // empty for a bare file name.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

PromwrightMainWindow::PromwrightMainWindow(promwright::PromwrightUi& ui)
    : m_ui(ui), m_devices(std::make_shared<const DeviceList>()),
      m_settingsRoot(std::make_unique<CSettings>(nullptr, ""))
{
    // Saved before g_current is replaced; the destructor needs it to bring the earlier window
    // back.
    m_previous = g_current;
    g_current = this;
}

PromwrightMainWindow::~PromwrightMainWindow()
{
    // The generator goes first, while Instance still gives this window, so messages sent during
    // its closing have somewhere to go.
    DeleteGenerator();
    m_settingsRoot.reset();
    if (g_current == this)
        g_current = m_previous;
}

PromwrightMainWindow* PromwrightMainWindow::Instance()
{
    return g_current;
}

std::string PromwrightMainWindow::GetStartDirectory()
{
    return m_ini.GetValue(kDirectory, "Start Directory", ".");
}

void PromwrightMainWindow::SetStartDirectory(const std::string& dir)
{
    // Changes memory only; the caller writes the ini file.
    m_ini.SetValue(kDirectory, "Start Directory", dir);
}

std::string PromwrightMainWindow::GetDatabaseDirectory()
{
    // The default is built from the start folder and stored at the first reading: "/opt/pw" gives
    // "/opt/pw/DataBase". Once stored, it no longer follows a change of the start folder.
    return m_ini.GetValue(kDirectory, "Database Directory", GetStartDirectory() + "/DataBase");
}

void PromwrightMainWindow::SetDatabaseDirectory(const std::string& dir)
{
    m_ini.SetValue(kDirectory, "Database Directory", dir);
}

std::string PromwrightMainWindow::GetWorkingDirectory()
{
    return m_ini.GetValue(kDirectory, "Working Directory", GetStartDirectory());
}

void PromwrightMainWindow::SetWorkingDirectory(const std::string& dir)
{
    m_ini.SetValue(kDirectory, "Working Directory", dir);
    m_ini.Write();
}

std::string PromwrightMainWindow::GetLastKnownDirectory()
{
    return m_ini.GetValue(kDirectory, "Last Known Directory", "");
}

void PromwrightMainWindow::SetLastKnownDirectory(const std::string& dir)
{
    m_ini.SetValue(kDirectory, "Last Known Directory", dir);
    m_ini.Write();
}

void PromwrightMainWindow::SetLastKnownDirectoryOf(const std::string& file)
{
    // A file name without a folder stores an empty text.
    SetLastKnownDirectory(std::filesystem::path(file).parent_path().string());
}

std::string PromwrightMainWindow::GetLogFileName()
{
    // The log that is open wins over the stored setting, which counts only while no log has a
    // name.
    const std::string open = m_log.GetLogFilename();
    return open.empty() ? m_ini.GetValue(kDirectory, "Log File", "") : open;
}

void PromwrightMainWindow::SetLogFileName(const std::string& path)
{
    m_ini.SetValue(kDirectory, "Log File", path);
    m_ini.Write();
}

void PromwrightMainWindow::SetDeviceList(std::shared_ptr<const DeviceList> devices)
{
    // A null list is replaced by an empty one, so m_devices can be dereferenced without a test.
    m_devices = devices ? std::move(devices) : std::make_shared<const DeviceList>();
}

CTemplateFamilies& PromwrightMainWindow::GetTemplateFamilies()
{
    // Runs at each call with the present list, so a list set since the last call is passed on.
    m_formats.families.InitAll(*m_devices);
    return m_formats.families;
}

void PromwrightMainWindow::StoreArguments(const std::vector<std::string>& args)
{
    // Starts afresh with no argument marked used. The searches begin at index 1, so the first
    // element has to be the program's name.
    m_args.clear();
    for (const std::string& a : args)
        m_args.push_back({a, false});
}

int PromwrightMainWindow::FindCommandLineOption(const char* name)
{
    if (!name)
        return -1;
    // Both sides are lowered, so case does not matter. Only the first match is marked; a repeat of
    // the option stays unused and is reported later. A found option gives at least 1, a missing
    // one -1.
    const std::string wanted = promwright::ToLower(name);
    for (size_t i = 1; i < m_args.size(); ++i)
        if (promwright::ToLower(m_args[i].text) == wanted) {
            m_args[i].used = true;
            return static_cast<int>(i);
        }
    return -1;
}

bool PromwrightMainWindow::HasCommandLineOption(const char* name) const
{
    // Leaves the used flag alone, so merely asking does not keep an option out of the unused
    // report.
    const std::string wanted = promwright::ToLower(name);
    for (size_t i = 1; i < m_args.size(); ++i)
        if (promwright::ToLower(m_args[i].text) == wanted)
            return true;
    return false;
}

void PromwrightMainWindow::GetCommandLineValue(std::string& out, const char* name, const char* alias, bool cutToDir,
                                               bool)
{
    // An empty result means that the option is absent or is the last word. The word after the
    // option is taken as it stands, even when it begins with "-".
    out.clear();
    const std::string n = name ? promwright::ToLower(name) : std::string();
    const std::string a = alias ? promwright::ToLower(alias) : std::string();
    for (size_t i = 1; i < m_args.size(); ++i) {
        const std::string t = promwright::ToLower(m_args[i].text);
        // An empty name or alias matches nothing, so a null alias cannot hit an empty argument.
        if ((n.empty() || t != n) && (a.empty() || t != a))
            continue;
        m_args[i].used = true;
        if (i + 1 < m_args.size()) {
            m_args[i + 1].used = true;
            out = m_args[i + 1].text;
            if (cutToDir)
                out = ParentOf(out);
        }
        return;
    }
}

std::string PromwrightMainWindow::ArgumentNamingFile(const std::string& path) const
{
    // Index of the output file's name, 0 for none. That one position is skipped below, but the
    // same file named elsewhere still counts: in "prog -if a.mcs -of a.mcs" word 4 is skipped and
    // word 2 is found.
    size_t outfile = 0;
    for (size_t i = 1; i + 1 < m_args.size() && outfile == 0; ++i) {
        const std::string t = promwright::ToLower(m_args[i].text);
        if (t == "-of" || t == "-outfile")
            outfile = i + 1;
    }
    for (size_t i = 1; i < m_args.size(); ++i)
        if (i != outfile && bkit::IsSameFile(m_args[i].text, path))
            return m_args[i].text;
    return "";
}

bool PromwrightMainWindow::ArgumentError(const std::string& text)
{
    // Shows and logs the text, sets the exit code and gives false, so the parsers can return the
    // call itself.
    promwright::ErrorAndLog(text.c_str());
    SetExitCode(promwright::kExitWrongArgument);
    return false;
}

bool PromwrightMainWindow::EncryptionOptions(size_t& i, CCommandLineFile& record)
{
    bool haveKey = false;
    bool haveMode = false;
    // On entry i is at the word after "-encryption"; on success it is just past the last word
    // read. Reading stops as soon as the record is complete, so later words are left to the
    // caller. Running out of words before that is an error.
    while (!record.IsComplete()) {
        if (i >= m_args.size())
            return ArgumentError("Encryption options for " + record.GetInputFile() + " are incomplete.");
        m_args[i].used = true;
        const std::string opt = promwright::ToLower(m_args[i].text);
        ++i;
        // Takes the next word, marks it and moves on; at the end of the arguments it gives false
        // and leaves v as it was.
        auto next = [&](std::string& v) {
            if (i >= m_args.size())
                return false;
            m_args[i].used = true;
            v = m_args[i++].text;
            return true;
        };
        std::string v;
        if (opt == "-key") {
            if (haveKey)
                return ArgumentError("Encryption key has already been assigned.");
            if (!next(v))
                return ArgumentError("Encryption key format is missing.");
            // Only the form word is lowered; the key read after it is kept in the case it was
            // typed.
            const std::string form = promwright::ToLower(v);
            if (form == "-hex" || form == "hex")
                record.SetHexKey(true);
            else if (form == "-ascii" || form == "ascii")
                record.SetHexKey(false);
            else
                return ArgumentError(v + " is not valid key format.");
            if (!next(v))
                return ArgumentError("Encryption key is missing.");
            record.SetKey(v);
            // The key itself is never shown nor logged.
            if (!record.IsValidKey())
                return ArgumentError(std::string(promwright::MaskedKey())
                                     + (record.IsHexKey() ? " is not valid a hexadecimal encryption key."
                                                          : " is not valid a ASCII encryption key."));
            haveKey = true;
        } else if (opt == "-config_mode") {
            if (haveMode)
                return ArgumentError("Configuration mode has already been assigned.");
            if (!next(v))
                return ArgumentError("Configuration mode is missing.");
            v = promwright::ToLower(v);
            if (!CCommandLineFile::IsValidConfigMode(v))
                return ArgumentError(v + " is not a valid configuration mode.");
            record.SetConfigMode(v);
            haveMode = true;
        } else if (opt == "-hashing") {
            if (!next(v) || !CCommandLineFile::IsOnOff(promwright::ToLower(v)))
                return ArgumentError(v + " is not a valid -hashing value.  Use on or off.");
            record.SetHashing(promwright::ToLower(v));
        } else {
            // The index has already moved on, so the word refused is the one before it.
            return ArgumentError(m_args[i - 1].text + " is not a valid encryption argument.");
        }
    }
    return true;
}

bool PromwrightMainWindow::ParseOneRecord(size_t& i, std::vector<CCommandLineFile>& files, bool& done)
{
    CCommandLineFile record;
    m_args[i].used = true;
    // A record is a file name, followed by either an "-encryption" block or a "-sector_address"
    // and its value. On return i is at the first word not read.
    record.SetInputFile(m_args[i].text);
    ++i;
    if (i < m_args.size()) {
        const std::string next = promwright::ToLower(m_args[i].text);
        if (next == "-encryption") {
            m_args[i++].used = true;
            if (!EncryptionOptions(i, record))
                return false;
        } else if (next == "-sector_address") {
            m_args[i++].used = true;
            if (i >= m_args.size())
                return ArgumentError("Sector address '' must begin with '0x'.\n");
            m_args[i].used = true;
            int address = 0;
            std::string error;
            if (!promwright::ParseSectorAddress(m_args[i].text, address, error))
                return ArgumentError(error);
            record.SetSectorAddress(address);
            ++i;
        }
    }
    // Reached only when the options parsed, so a refused record is not added.
    files.push_back(record);
    // A word without a leading "-" starts another record: "-if a.bit b.bit -of x" gives two
    // records and stops at "-of".
    done = i >= m_args.size() || m_args[i].text.empty() || m_args[i].text[0] == '-';
    return true;
}

bool PromwrightMainWindow::ParseEncryptionOptions(std::vector<CCommandLineFile>& files)
{
    // No input option is not an error: the list stays empty and the result is true. After a
    // failure the list keeps the records parsed before the bad one.
    files.clear();
    size_t i = 1;
    for (; i < m_args.size(); ++i) {
        const std::string t = promwright::ToLower(m_args[i].text);
        if (t == "-if" || t == "-infile")
            break;
    }
    if (i >= m_args.size())
        return true;
    m_args[i++].used = true;
    // An input option that is the last word gives no record.
    bool done = i >= m_args.size();
    while (!done)
        if (!ParseOneRecord(i, files, done))
            return false;
    return true;
}

void PromwrightMainWindow::ReportUnusedArguments()
{
    // Starting at 1 also keeps the look at the word before within range.
    for (size_t i = 1; i < m_args.size(); ++i) {
        if (m_args[i].used)
            continue;
        // The word after a key form is a key: never shown, also when no
        // option read it.
        const std::string before = promwright::ToLower(m_args[i - 1].text);
        const bool key = before == "-hex" || before == "hex" || before == "-ascii" || before == "ascii";
        promwright::WarnAndLog(
            ("Unreferenced command line argument: " + (key ? std::string(promwright::MaskedKey()) : m_args[i].text))
                .c_str());
    }
}

int PromwrightMainWindow::GetConsoleMode()
{
    // In any case, like every other option: "-O" is the console with its
    // pause, not a stray argument.
    for (size_t i = 1; i < m_args.size(); ++i) {
        // The first of the two options on the command line decides, 2 for the console with its
        // pause and 1 without; the other is not marked.
        const std::string option = promwright::ToLower(m_args[i].text);
        if (option == "-o") {
            m_args[i].used = true;
            return 2;
        }
        if (option == "-a") {
            m_args[i].used = true;
            return 1;
        }
    }
    return 0;
}

void PromwrightMainWindow::OpenConsole()
{
    // Finding an option also marks it used, which is why this does not use HasCommandLineOption.
    if (GetConsoleMode() > 0 || FindCommandLineOption("-h") > 0 || FindCommandLineOption("-help") > 0)
        m_ui.OpenConsole();
}

void PromwrightMainWindow::WaitForKey()
{
    if (!m_commandLine)
        return;
    // "-a" is not in this test, so a console opened by it alone ends without waiting.
    if (!HasCommandLineOption("-o") && !HasCommandLineOption("-h") && !HasCommandLineOption("-help"))
        return;
    promwright::InformAndLog("Press any key to continue");
    m_ui.WaitForKey();
}

void PromwrightMainWindow::PrintBanner()
{
    promwright::InformAndLog((std::string("Brenvok\r\n") + GetTitle() + "\r\n").c_str());
}

void PromwrightMainWindow::DeleteGenerator()
{
    if (!m_generator)
        return;
    // Files are closed while the generator still exists. The null test above lets this be called
    // repeatedly.
    m_generator->CloseAllFiles();
    m_generator.reset();
}

namespace {

// "Tue Dec 29 22:14:21 2026  ": the stamp every log entry starts with.
bool HasLogStamp(const std::string& line)
{
    // The stamp takes 26 characters, with its colons at 13 and 16 and the two blanks at 24. The
    // length is tested first, which keeps the fixed positions within the line.
    return line.size() > 26 && line[3] == ' ' && line[7] == ' ' && line[13] == ':' && line[16] == ':' &&
           line[19] == ' ' && line.compare(24, 2, "  ") == 0;
}

} // namespace

void PromwrightMainWindow::MarkLogEnd()
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(m_log.GetLogFilename(), ec);
    // When the size cannot be read the mark falls back to 0, and the next reading starts at the
    // top of the log.
    m_logMark = ec ? 0 : size;
}

std::string PromwrightMainWindow::LogLinesSinceMark() const
{
    // A long account is cut to its end, where the failure is.
    constexpr std::size_t kMaxLines = 20;
    // Binary, so that the mark, a byte count from file_size, is a valid position to seek to. A log
    // that cannot be opened or positioned gives an empty text.
    std::ifstream in(m_log.GetLogFilename(), std::ios::binary);
    if (!in || !in.seekg(static_cast<std::streamoff>(m_logMark)))
        return {};
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // Binary reading leaves the carriage return of a "\r\n" ending on the line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (HasLogStamp(line))
            line.erase(0, 26);
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        lines.push_back(line);
        // Dropping the oldest line keeps the last 20: of 25 lines, 6 to 25 remain. Blank lines
        // were skipped above and do not count.
        if (lines.size() > kMaxLines)
            lines.erase(lines.begin());
    }
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return text;
}
