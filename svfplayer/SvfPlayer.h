#pragma once

// The SVF player that every program shares: reads an SVF text (with the
// suite's LOOP, LCOUNT/LDELAY/LSDR and pin statements), moves the TAP by a
// fixed route table, shifts through a PlayerPort, compares TDO under masks
// and reports mismatches to its host. What differs between the programs
// (codes, report form) is a Flavour.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "svfplayer/PlayerPort.h"

namespace svfplayer {

class Statement;
class StatementReader;
class TextSource;

// The player's own numbering of TAP states.
enum PlayerTapState : int {
    kUnknown = 0,
    kReset = 1,
    kIdle = 2,
    kDrCapture = 3,
    kIrCapture = 4,
    kDrExit1 = 5,
    kIrExit1 = 6,
    kDrExit2 = 7,
    kIrExit2 = 8,
    kDrPause = 9,
    kIrPause = 10,
    kDrSelect = 11,
    kIrSelect = 12,
    kDrUpdate = 13,
    kIrUpdate = 14,
    kDrShift = 15,
    kIrShift = 16,
};

// Results of a play and of its statements.
inline constexpr int kPlayOk = 0;
inline constexpr int kPlayNoRoute = 1; // MoveToState: no route from here
inline constexpr int kPlayFailed = -1;
inline constexpr int kPlayMismatch = -11;
inline constexpr int kPlayZeroLength = -16;
inline constexpr int kPlayNoMemory = -20;
inline constexpr int kPlayNegativeLength = -75;

// The longest scan or header a statement may give; longer ones are refused
// rather than allocated.
inline constexpr int kMaxScanBits = 1 << 26;

// A compared scan as SVF hexadecimal numbers: the bits received, the bits
// that differ from the expected under the mask, and those that agree.
struct ScanOutcome {
    bool ir = false;
    int length = 0;
    int errors = 0;
    std::string received;
    std::string differing;
    std::string agreeing;
    std::string rmask; // a data scan's RMASK field; empty when it gave none
};

// A shifted scan as a host that decides its result sees it: the bits in
// the player's order; `tdo`, `mask` and `received` are null where the scan
// gave or read none. `polled` is set for the scans of an LSDR's retries.
struct ScanView {
    bool ir = false;
    int length = 0;
    const uint8_t* tdi = nullptr;
    const uint8_t* tdo = nullptr;
    const uint8_t* mask = nullptr;
    const uint8_t* received = nullptr;
    int errors = 0;
    bool polled = false;
};

// The displays of a view that shows a run as it plays: the five pin
// levels, the last wait (ms), and a compared scan's length with its last
// expected and received bits.
enum class Shown : int { Qoren, Tck, Tms, Tdi, Tdo, RunTest, BitNumber, Expected, Actual };

// The process has been asked to stop (Ctrl-C, SIGTERM).
bool ProcessStopAsked();

// What the player reports through: the program's log file, its messages,
// progress and a stop request polled between statements.
class PlayerHost {
public:
    // Hosts of a flavour that leaves scan results to them: whether a scan
    // without TDO is read back too, and the result of every shifted scan.
    virtual bool CaptureScan(bool /*ir*/) const { return false; }
    virtual int DecideScan(const ScanView& /*scan*/) { return kPlayOk; }
    // Hosts that record every compared scan (not the LSDR polls) say so.
    virtual bool WantsScanOutcomes() const { return false; }
    virtual void ScanCompared(const ScanOutcome& /*outcome*/) {}
    virtual ~PlayerHost() = default;
    virtual bool LogOpen() const { return false; }
    virtual void Log(const std::string& /*text*/) {}
    virtual void Message(const std::string& /*text*/) {}
    virtual void MessageBox(const std::string& /*text*/) {}
    virtual void Progress(std::size_t /*bytesRead*/, std::size_t /*total*/) {}
    // By default a play stops once the process has been asked to.
    virtual bool StopRequested() const { return ProcessStopAsked(); }
    // Hosts that refuse some statements see each one read outside a LOOP's
    // body before it plays; a result other than kPlayOk ends the play with
    // it, the statement unplayed.
    virtual int Admit(const Statement& /*statement*/) { return kPlayOk; }
    // A host whose view of the run is shown says so (asked at every
    // statement); the player then tells it the state each move ends in and
    // what its displays show.
    virtual bool ShowsOutput() const { return false; }
    virtual void ShowState(int /*state*/) {}
    virtual void ShowValue(Shown /*display*/, int /*value*/) {}
};

// A route table: TMS levels by current state and target (both 1-14, the
// player's numbering), "" for no route; and the route out of Unknown.
struct RouteTable {
    const char* const (*routes)[14];
    const char* fromUnknown;
};

// How a program's player differs from the others.
struct Flavour {
    int zeroLengthCode = kPlayZeroLength;
    // A scan length that is no number: said in the log, with this result.
    int lengthNotANumberCode = kPlayFailed;
    // SOURCE loads PROM data; where false it is passed over.
    bool playsSource = true;
    // One line per failing bit: its number (1-based), expected, received.
    const char* bitErrorFormat = "Bits Error %.4d: Expected: %01X Received: %01X\r\n";
    // Failing bits listed in a data scan's report before "and more..." (0: all).
    int dataBitErrorLimit = 0;
    const RouteTable* routes = nullptr; // null: the main program's table
    // With continue-on-error every move writes the states it passes to the log.
    bool traceMoves = false;
    // With continue-on-error each TRST and qorEN level set is logged.
    bool tracePins = false;
    // ENDIR and ENDDR refuse a state other than the four stable ones.
    bool strictEndStates = false;
    // STATE walks a named state one clock away as that clock, and a stable
    // one by the route table; any other name fails.
    bool stepwiseStatePaths = false;
    // LOOP, ENDLOOP, LVDS, DMASK and CMASK play; where false they are passed over.
    bool playsSuiteBlocks = true;
    // RUNTEST gives every clock it names, then waits the time it names,
    // rather than a capped count and a wait worked out from both.
    bool runTestAllClocks = false;
    // RUNTEST's short wait is a millisecond of waiting rather than a
    // hundred clocks, and a time without a TCK count gives no clocks.
    bool runTestShortWaitMs = false;
    // LDELAY keeps its time in milliseconds rounded up; LSDR tries at least
    // once, keeps LCOUNT and replays no earlier SDR.
    bool embeddedLoops = false;
    // A play that starts with a reset sets the cable pins first.
    bool setsStartPins = true;
    // Under slave SPI a data scan stays in its shift state: no TMS with the
    // last bit and no clock out of it.
    bool slaveSpiScansStay = false;
    // The host decides every shifted scan's result (PlayerHost::DecideScan).
    bool hostDecidesScans = false;
    // A PROM hex file whose data starts above address 0 loads as an image
    // from 0, 0xFF where no record gives a byte; where false it is refused.
    bool promImageFromZero = false;
    // A XILINX instruction scan's retry waits 10 ms before each try and
    // after the one that passes.
    bool irRetryWaits = false;
    // A scan without TDI and no earlier TDI of its length shifts zeros
    // rather than being refused: a check-only scan of a new length still plays.
    bool tdiDefaultsToZeros = false;
};
Flavour TarkonFlavour();
Flavour KestradFlavour();
Flavour SvfStepperFlavour();
// The vector script processor's embedded player: one command at a time.
Flavour VecScriptFlavour();

// The SVF hexadecimal text of n bits in the player's order: ceiling(n / 4)
// upper-case digits, most significant first.
std::string HexText(const uint8_t* bits, int n);

// Header or trailer bits that the caller gives for the other devices.
struct Padding {
    int length = 0;
    ScanBits bits;       // empty: none given
};

struct PlayOptions {
    std::string vendor = "JTAG STANDARD";
    int resetAtStart = 1;
    bool continueOnError = false;
    bool useCallerHeaders = false;
    bool twoChainPins = false;
    bool progConnected = false;
    bool vectorMode = false;
    int vectorQorenLevel = 0; // 0 not driven, 1 low, 2 high
    int vectorTrstLevel = 0;
    float frequencyKHz = 1000;
    // The cable reaches the device over a slave SPI connection: TAP moves
    // clock nothing and leave the state where it was.
    bool slaveSpi = false;
    Padding hir, tir, hdr, tdr;
    // Where the TAP stands when a play that starts with a reset begins.
    int startState = kUnknown;
};

class SvfPlayer {
public:
    SvfPlayer(PlayerPort& port, PlayerHost& host, Flavour flavour = TarkonFlavour());
    ~SvfPlayer();
    SvfPlayer(const SvfPlayer&) = delete;
    SvfPlayer& operator=(const SvfPlayer&) = delete;

    // Plays the text to its end: 0, or the first failing statement's code.
    int Play(std::string_view text, const PlayOptions& options);
    // The same for a text read in blocks (`total` bytes, for the progress):
    // only the statement being played and a LOOP's body are held.
    int Play(TextSource& source, std::size_t total, const PlayOptions& options);

    // A run statement by statement (the stepping control): Begin resets the
    // run and moves the TAP to its start; each PlayText plays the statements
    // of one text (its first line numbered `firstLine`) and keeps the state;
    // End leaves the TAP as a finished play does and returns `result`.
    void Begin(const PlayOptions& options);
    int PlayText(std::string_view text, int firstLine);
    int End(int result);

    // Entries of a caller that composes its scans itself (VecScript): a move
    // to RESET, IDLE, DRPAUSE or IRPAUSE (1 where no route leads there;
    // other targets do nothing), and a scan of given bits (`tdo` and `mask`
    // may be null) with the run's header, trailer and end states.
    int MoveToState(int target);
    int ShiftScanBits(bool ir, int n, const ScanBits& tdi, const ScanBits* tdo, const ScanBits* mask);
    const PlayOptions& Options() const { return m_opt; }
    // The caller moved the TAP itself.
    void SetState(int state) { m_state = state; }
    // The loop settings of LCOUNT and LDELAY.
    int LoopCount() const { return m_loopCount; }
    void SetLoopCount(int count) { m_loopCount = count; }
    int LoopRunState() const { return m_loopRunState; }
    int LoopDelayTck() const { return m_loopDelayTck; }
    int LoopDelayMs() const { return m_loopDelayMs; }
    void SetLoopDelayMs(int ms) { m_loopDelayMs = ms; }

    // The line that ended the last statement read.
    int LineNumber() const { return m_line; }
    bool CompareFailed() const { return m_compareFailed; }
    // A scan carried a CMASK: the CRC-32 of the masked received data bits.
    bool DataCrcRequested() const { return m_dataCrcRequested; }
    uint32_t DataCrc() const { return m_dataCrc; }
    int State() const { return m_state; }
    // Where ENDIR and ENDDR leave a scan of each register.
    int EndIrState() const { return m_endIR; }
    int EndDrState() const { return m_endDR; }
    // The message of a failure that the player itself found (bad syntax,
    // unsupported statement); empty for mismatches.
    const std::string& ErrorText() const { return m_error; }
    // The text of a state name, or -1.
    static int StateOfName(std::string_view name);

    // The TMS route from one state to another (empty when none) in the
    // main program's table, or in the given one.
    static std::string_view Route(int from, int to, const RouteTable* table = nullptr);

    // A move's TMS levels.
    struct Tms;

private:
    struct Scan;

    int PlayStatements(StatementReader& reader, std::size_t total, int firstLine);
    // A statement that needs more memory than there is ends the play.
    int OutOfMemory();
    int Run(const Statement& s);
    int DoState(const Statement& s, std::size_t from);
    bool StepTo(std::string_view name);
    int DoEnd(const Statement& s, int& target);
    int DoPadding(const Statement& s, Padding& pad, const char* name);
    int DoRunTest(const Statement& s);
    // RUNTEST's and LDELAY's words from word i on (after a run state): each
    // count or time with its unit, a MAXIMUM time, ENDSTATE with its state.
    int CheckTimes(const Statement& s, std::size_t i);
    void RunAllClocks(long long tck, double seconds);
    int DoFrequency(const Statement& s);
    int DoTrst(const Statement& s);
    int DoQoren(const Statement& s);
    int DoScan(const Statement& s, bool ir);
    int DoLoop(const Statement& head, StatementReader& reader, int firstLine);
    int DoLcount(const Statement& s);
    int DoLdelay(const Statement& s);
    int DoLsdr(const Statement& s);
    int PolledScan(Scan& scan);
    int DoLvds(const Statement& s);
    // SOURCE read whole; its PROM data kept only where `load` is set.
    int DoSource(const Statement& s, bool load);
    int CheckPio(const Statement& s);
    int LoadPromFile(const std::string& name);
    int DataMaskScan(Scan& scan);
    int ShiftWithDataMask(Scan& scan, ScanBits* out);
    void SubstituteProm(const std::vector<int>& selection, ScanBits& tdi, int& error);

    int ReadScan(const Statement& s, bool ir, Scan& scan);
    int ShiftScan(Scan& scan);
    // The frame of one scan (entry, header, bits, trailer, exit, end state);
    // the count of failing compared bits.
    int ShiftFrame(Scan& scan, uint8_t* capture);
    int ScanResult(Scan& scan, int errors);
    void Report(const Scan& scan) const;
    ScanOutcome Outcome(const Scan& scan, int errors) const;
    void MoveTo(int target);
    void Walk(std::string_view tms, int endState);
    void Walk(const Tms& tms, int endState);
    void Trace(const Tms& tms, int endState);
    // The state after each clock of a move from `from`, into `passed`.
    static void StatesPassed(int from, const Tms& tms, int endState, int* passed);
    void Clocks(int count);
    void StartPins();
    int Fail(const std::string& text);
    // The value after word i of the statement into n bits (checked alone
    // where `out` is null); a value that is empty, too long or holds a
    // character that is no hex digit fails the statement.
    int ReadValue(const Statement& s, std::size_t i, int n, ScanBits* out);
    // The failures of the two checks above, apart from their quick path;
    // `hex`: what the reading made of the value.
    [[gnu::cold, gnu::noinline]] int ValueFailed(const Statement& s, std::size_t i, int hex);
    // What the reader met in place of a statement (StatementReader::Next).
    [[gnu::cold, gnu::noinline]] int NotRead(int got);
    // A field of a statement given again.
    [[gnu::cold, gnu::noinline]] int FieldTwice(const Statement& s, std::size_t i);
    [[gnu::cold, gnu::noinline]] int FieldFailed(const Statement& s, std::size_t i, int field);
    int NotANumber(const Statement& s, std::size_t i);
    // Word i of the statement names a scan field (`field` gets which) and a
    // value follows it.
    int CheckField(const Statement& s, std::size_t i, int& field);
    void Show(Shown display, int value)
    {
        if (m_shows)
            m_host.ShowValue(display, value);
    }
    void ShowScan(const Scan& scan, int errors);

    PlayerPort& m_port;
    PlayerHost& m_host;
    Flavour m_flavour;
    PlayOptions m_opt;
    int m_state = kUnknown;
    int m_endIR = kIdle;
    int m_endDR = kIdle;
    float m_kHz = 1000;
    int m_line = 0;
    bool m_compareFailed = false;
    bool m_dataCrcRequested = false;
    uint32_t m_dataCrc = 0;
    bool m_loopActive = false;
    int m_loopCount = 0;
    int m_loopRunState = kIdle;
    int m_loopDelayTck = 0;
    int m_loopDelayMs = 0;
    std::vector<std::string> m_lastSdr; // words of the last SDR, for LSDR
    Padding m_lastMask[2], m_lastSmask[2], m_lastTdi[2];
    // The buffers of the scan being played, and of the padding bits it lacks.
    std::unique_ptr<Scan> m_scan;
    // Where the values that are only checked are read.
    ScanBits m_checked;
    ScanBits m_fill;
    std::string m_error;
    // The host's view is shown: taken at the start and at every statement.
    bool m_shows = false;

    // PROM data of SOURCE for the data-mask scans: a file's image taken
    // from its end downwards, or an inline buffer taken from its start.
    std::vector<uint8_t> m_promData;
    std::vector<uint8_t> m_promBuffer;
    long long m_promIndex = 0;
    struct LvdsPair {
        int first;
        int second;
        int complement;
    };
    std::vector<LvdsPair> m_lvds;
};

} // namespace svfplayer
