#include "programs/svfstepper/player/SvfStepperPlayer.h"

#include <cctype>
#include <cstring>

#include "svfplayer/SvfFile.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"

namespace svfstepper {

namespace {

// SVF files are read in blocks as they play; larger ones are refused before
// a byte is read.
constexpr std::size_t kMaxSvfBytes = std::size_t(1) << 31;

std::string Format(const char* format, const std::string& text, long long value = 0)
{
    const int n = std::snprintf(nullptr, 0, format, text.c_str(), value);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, format, text.c_str(), value);
    return out;
}

std::string Hex8(const char* format, uint32_t value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
    return text;
}

std::string Trimmed(const std::string& text)
{
    std::size_t from = 0;
    std::size_t to = text.size();
    auto cut = [](unsigned char c) { return c <= 32 || c >= 127; };
    while (from < to && cut(static_cast<unsigned char>(text[from])))
        ++from;
    while (to > from && cut(static_cast<unsigned char>(text[to - 1])))
        --to;
    return text.substr(from, to - from);
}

// A SOURCE statement says why its PROM data did not load in a box of its
// own, before the step's failure.
bool IsSourceStatement(const std::string& text)
{
    static const char kSource[] = "SOURCE";
    if (text.size() < sizeof kSource - 1 || (text.size() > sizeof kSource - 1 &&
                                             std::isalnum(static_cast<unsigned char>(text[sizeof kSource - 1]))))
        return false;
    for (std::size_t i = 0; i + 1 < sizeof kSource; ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != kSource[i])
            return false;
    return true;
}

svfplayer::PlayOptions OptionsOf(int tir, int tdr, int hir, int hdr, bool mixedChain, bool ignoreHeaderTrailer,
                                 bool continueOnError, int frequencyMHz, bool startInReset, const std::string& vendor)
{
    svfplayer::PlayOptions o;
    o.vendor = vendor;
    o.resetAtStart = startInReset ? 1 : 0;
    o.continueOnError = continueOnError;
    // Ignoring the file's own headers and trailers leaves the lengths the
    // run was given, their bits zero.
    o.useCallerHeaders = ignoreHeaderTrailer;
    o.twoChainPins = mixedChain;
    o.frequencyKHz = frequencyMHz > 0 ? frequencyMHz * 1000.0f : 1000.0f;
    o.tir.length = tir > 0 ? tir : 0;
    o.tdr.length = tdr > 0 ? tdr : 0;
    o.hir.length = hir > 0 ? hir : 0;
    o.hdr.length = hdr > 0 ? hdr : 0;
    return o;
}

// The composite file's copy of a statement text as the reader takes it in:
// each ";" and each CR LF a line feed, each "TDI" on a line of its own after
// a TAB; numbered with its line when it names a statement (the stepping
// control's statement words, and PIO and PIOMAP).
std::string CompositeCopy(const std::string& text, int line)
{
    std::string copy;
    copy.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ';') {
            copy += '\n';
        } else if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            copy += '\n';
            ++i;
        } else if (text.compare(i, 3, "TDI") == 0) {
            copy += "\n\tTDI";
            i += 2;
        } else {
            copy += text[i];
        }
    }
    // A text without its ";" still ends its line, before the results.
    if (copy.empty() || copy.back() != '\n')
        copy += '\n';
    if (SvfLines::IsStatementLine(copy) || copy.find("PIO") != std::string::npos)
        return std::to_string(line) + "  " + copy;
    return copy;
}

bool LengthsInRange(std::initializer_list<int> lengths)
{
    for (int length : lengths)
        if (length < 0 || length > svfplayer::kMaxScanBits)
            return false;
    return true;
}

} // namespace

class StepperPlayer::RunHost : public svfplayer::PlayerHost {
public:
    explicit RunHost(StepperPlayer& owner) : m_owner(owner) {}
    bool LogOpen() const override { return m_owner.m_host.LogOpen(); }
    void Log(const std::string& text) override { m_owner.m_host.Log(text); }
    void Message(const std::string& text) override { m_owner.m_host.Message(text); }
    void MessageBox(const std::string& text) override { m_owner.m_host.MessageBox(text); }
    void Progress(std::size_t read, std::size_t total) override { m_owner.m_host.Progress(read, total); }
    bool StopRequested() const override { return m_owner.m_host.StopRequested(); }
    bool WantsScanOutcomes() const override { return m_owner.m_composite != nullptr; }
    void ScanCompared(const svfplayer::ScanOutcome& outcome) override { m_owner.CompositeScan(outcome); }
    bool ShowsOutput() const override { return m_owner.m_host.ShowsOutput(); }
    void ShowState(int state) override { m_owner.m_host.ShowState(state); }
    void ShowValue(svfplayer::Shown display, int value) override { m_owner.m_host.ShowValue(display, value); }

private:
    StepperPlayer& m_owner;
};

StepperPlayer::StepperPlayer(StepperHost& host, CableStarter& starter)
    : m_host(host), m_starter(starter), m_runHost(std::make_unique<RunHost>(*this))
{
}

StepperPlayer::~StepperPlayer()
{
    CloseAbandonedComposite();
}

void StepperPlayer::Tell(const std::string& text)
{
    m_host.LogStamped(text);
    m_host.MessageBox(text);
}

// Pin writes that never reached the port (a write queue that ran out of
// memory, a port that refused them) fail a play that went on without them.
int StepperPlayer::TellLostPinWrites()
{
    std::string lost;
    const int code = cablelink::TakeCableFailure(lost);
    if (code == kCableOk)
        return 0;
    Tell(lost + "\r\n");
    return code;
}

bool StepperPlayer::TakeCable(bool continueOnError)
{
    ReleaseCable();
    m_cable = std::make_unique<CInterface>();
    const bool ready = m_starter.Start(*m_cable);
    // Continue on Error plays on without a cable, but not past the user's Cancel
    // or a cable type that names no cable.
    if (!ready && (!continueOnError || m_starter.WaitCancelled() || m_starter.Refused())) {
        m_cable.reset();
        return false;
    }
    m_port = std::make_unique<svfplayer::CablePort>(*m_cable);
    m_player = std::make_unique<svfplayer::SvfPlayer>(*m_port, *m_runHost, svfplayer::SvfStepperFlavour());
    return true;
}

bool StepperPlayer::StartCable(CableStarter& starter)
{
    if (m_started)
        return m_cable != nullptr;
    m_player.reset();
    m_port.reset();
    m_cable = std::make_unique<CInterface>();
    return starter.Start(*m_cable);
}

void StepperPlayer::ReleaseCable()
{
    m_player.reset();
    m_port.reset();
    if (!m_cable)
        return;
    fnSetBufferAcess();
    m_cable.reset();
    fnDisableNTDriver();
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
}

int StepperPlayer::ProcessSVFFile(const std::string& path, int tirLength, int tdrLength, int hirLength, int hdrLength,
                                  int mixedChain, int ignoreHeaderTrailer, int continueOnError, int frequencyMHz,
                                  int startState)
{
    if (!LengthsInRange({tirLength, tdrLength, hirLength, hdrLength})) {
        Tell(Format("File %s: \r\nThe header or trailer length is out of range.\r\n", path));
        return svfplayer::kPlayFailed;
    }
    fnSetContinueOnError(continueOnError != 0);
    // A whole-file run has a cable object of its own beside a stepping run.
    auto cable = std::make_unique<CInterface>();
    if (!m_starter.Start(*cable) && (!continueOnError || m_starter.Refused()))
        return kCableNotReady;

    // A file that cannot be read fails the run; reporting it as played
    // would let the command line end with success.
    svfplayer::SvfFile svf;
    if (svf.Open(path, kMaxSvfBytes) != bkit::WholeFile::kRead) {
        Tell(Format("File %s: \r\nCannot open to read.\r\n", path));
        fnSetBufferAcess();
        return svfplayer::kPlayFailed;
    }
    svfplayer::PlayOptions o =
        OptionsOf(tirLength, tdrLength, hirLength, hdrLength, mixedChain != 0, ignoreHeaderTrailer != 0,
                  continueOnError != 0, frequencyMHz, startState != 0, "JTAG STANDARD");
    o.slaveSpi = m_slaveSpi;
    fnSetFrequency(o.frequencyKHz);
    svfplayer::CablePort port(*cable);
    svfplayer::SvfPlayer player(port, m_host, svfplayer::SvfStepperFlavour());
    int result = player.Play(svf, svf.Size(), o);
    fnSetBufferAcess();
    if (result != 0 && !player.ErrorText().empty())
        m_host.Log("\r\n" + player.ErrorText() + "\r\n");
    if (result == svfplayer::kPlayNoMemory)
        Tell(Format("File %s:\r\nOUT OF MEMORY.\r\n", path));
    else if (result != 0)
        Tell(
            Format("File %s: fail at line#:%d(Check the log file for further details)\r\n", path, player.LineNumber()));
    else
        result = TellLostPinWrites();
    return result;
}

void StepperPlayer::CompositeWrite(const std::string& text)
{
    if (!m_composite)
        return;
    // The file keeps the CR LF line ends of the program's text files.
    std::FILE* out = m_composite->Stream();
    for (char c : text) {
        if (c == '\n')
            std::fputc('\r', out);
        if (c != '\r')
            std::fputc(c, out);
    }
}

void StepperPlayer::CompositeScan(const svfplayer::ScanOutcome& o)
{
    // Long values go on over continuation lines, 80 characters apiece.
    auto line = [this](const char* name, const std::string& value) {
        const std::string field = " (" + value + ")\n";
        std::string text = name;
        for (std::size_t i = 0; i < field.size(); ++i) {
            text += field[i];
            if (i % 80 == 79 && i + 1 < field.size())
                text += "\n\t\t ";
        }
        CompositeWrite(text);
    };
    line("\tRSP", o.received);
    if (!o.rmask.empty())
        line("\tRMASK", o.rmask);
    if (o.errors > 0) {
        line("\tCMP", o.differing);
        line("\tRMSK", o.agreeing);
    }
    CompositeWrite("\n");
}

void StepperPlayer::CompositeResult(bool passed)
{
    CompositeWrite(passed ? "\n! Test Result:  PASS\n" : "\n! Test Result:  FAIL\n");
    if (m_player && m_player->DataCrcRequested())
        CompositeWrite(Hex8("! Data CRC Calculation: %.8X\n", m_player->DataCrc()));
    const bool written = m_composite->Commit();
    m_composite.reset();
    if (written)
        Tell(Format("File %s built.\r\n", m_compositeName));
    else
        Tell(Format("File %s: \r\nCannot open to write.\r\n", m_compositeName));
}

void StepperPlayer::StartKestrad()
{
    if (!USE_KESTRAD_PROGRAMMER)
        return;
    CInterface& cable = *m_cable;
    cable.SwitchKestradVcc(0);
    if (cable.AutodetectKestrad() < 1)
        Tell("Kestrad is not Availabled.\r\n");
    // The programmer takes eight "0"/"1" characters.
    char command[12] = {};
    std::strncpy(command, m_kestradCommand.c_str(), 11);
    command[8] = '\0';
    cable.SwitchKestradVcc(0);
    if (const int r = cable.CommandKestrad(command); r != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Kestrad Data Shift Error [%d]", r);
        Tell(text);
    }
    cable.SwitchKestradVcc(4);
    cable.SwitchKestradVcc(1);
    cable.pulse_width(2);
}

int StepperPlayer::ProcessSVFStatement(const StatementRecord& r)
{
    if (r.text.empty())
        return 0;
    if (!m_started) {
        if (!LengthsInRange({r.tirLength, r.tdrLength, r.hirLength, r.hdrLength})) {
            Tell("The header or trailer length is out of range.\r\n");
            return svfplayer::kPlayFailed;
        }
        if (r.writeComposite) {
            m_compositeName = r.compositeFile;
            m_composite = std::make_unique<platform::AtomicFile>();
            if (!m_composite->Open(r.compositeFile)) {
                // A file in use (the SVF file played, a settings file) is
                // refused in the door's words; others cannot be written.
                const std::string refused = platform::AtomicFile::InUse(r.compositeFile);
                m_composite.reset();
                Tell(!refused.empty() ? refused + ".\r\n"
                                      : Format("File %s: \r\nCannot open to write.\r\n", r.compositeFile));
                return kCompositeNotOpened;
            }
        }
        fnSetContinueOnError(r.continueOnError);
        if (!TakeCable(r.continueOnError)) {
            // Nothing played: the file stays as it was.
            m_composite.reset();
            return m_starter.WaitCancelled() ? kCableWaitCancelled : kCableNotReady;
        }
        StartKestrad();
        svfplayer::PlayOptions o =
            OptionsOf(r.tirLength, r.tdrLength, r.hirLength, r.hdrLength, r.mixedChain, r.ignoreHeaderTrailer,
                      r.continueOnError, r.frequencyMHz, r.startInReset, r.vendor);
        o.slaveSpi = m_slaveSpi;
        fnSetFrequency(o.frequencyKHz);
        m_player->Begin(o);
        m_started = true;
    }
    const std::string text = Trimmed(r.text);
    CompositeWrite(CompositeCopy(text, r.lineNumber));
    int result = m_player->PlayText(text, r.lineNumber > 0 ? r.lineNumber : 1);
    if (result != 0 && !m_player->ErrorText().empty()) {
        m_host.Log("\r\n" + m_player->ErrorText() + "\r\n");
        if (IsSourceStatement(text))
            m_host.MessageBox("\r\n" + m_player->ErrorText() + "\r\n");
    }
    // A failure closes the composite file for the rest of the run.
    if (result != 0 && m_composite)
        CompositeResult(false);
    if (r.lastStatement) {
        if (m_player->DataCrcRequested())
            Tell(Hex8("Data CRC Calculation: %.8X\r\n", m_player->DataCrc()));
        // Compares passed over are no pass of the test either.
        if (m_composite)
            CompositeResult(!m_player->CompareFailed());
        m_player->End(result);
        fnSetBufferAcess();
        if (result == 0)
            result = TellLostPinWrites();
        m_started = false;
        if (USE_KESTRAD_PROGRAMMER) {
            m_cable->SwitchKestradVcc(1);
            m_cable->pulse_width(2);
        }
        ReleaseCable();
    }
    return result;
}

void StepperPlayer::ResetSVFPlayer()
{
    m_player.reset();
    m_port.reset();
    if (m_cable) {
        // Test-Logic-Reset for a JTAG TAP, then the execute clocks that end
        // a device of the older protocol in the same place.
        m_cable->move_to_id_state(true, 1);
        m_cable->execute(true);
        fnSetBufferAcess();
        m_cable.reset();
        // The port driver stays; another program waiting for the cable goes on.
        fnReleaseMutex();
    }
    m_started = false;
    CloseAbandonedComposite();
    if (m_host.ShowsOutput())
        for (int d = 0; d <= static_cast<int>(svfplayer::Shown::Actual); ++d)
            m_host.ShowValue(static_cast<svfplayer::Shown>(d), 0);
}

void StepperPlayer::DropCable()
{
    m_player.reset();
    m_port.reset();
    // What the last statement queued still goes out; nothing is added.
    if (m_cable)
        fnSetBufferAcess();
    m_cable.reset();
    m_started = false;
    CloseAbandonedComposite();
}

// The abandoned run's copy keeps what it played.
void StepperPlayer::CloseAbandonedComposite()
{
    if (m_composite) {
        m_composite->Commit();
        m_composite.reset();
    }
}

int StepperRunner::Run(const std::string& text, int line, bool last)
{
    StatementRecord r = m_options;
    r.text = text;
    r.lineNumber = line;
    r.lastStatement = last;
    return m_player.ProcessSVFStatement(r);
}

} // namespace svfstepper
