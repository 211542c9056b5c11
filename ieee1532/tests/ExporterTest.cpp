// The exporters: the SVF file, its line formatter, the file exporter's
// failures and the JTAG exporter's own faults.

#include <csignal>
#include <sys/resource.h>

#include <cstring>

#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "ieee1532/BsErrors.h"
#include "ieee1532/BsStateMachine.h"
#include "ieee1532/BsSvfExporter.h"
#include "ieee1532/ScanUnit.h"
#include "ieee1532/tests/LiveTestUtil.h"
#include "platform/usblink/UsbLink.h"
#include "sim/SimEzUsb.h"

namespace {

using namespace bstest;

// Lets the expected text be written with plain newlines although the exporter ends its lines with
// CR LF. The input must not contain CR LF already, or the CR would be doubled.
std::string Crlf(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Reads the text as binary with the most significant bit first: 1011001110 appears in the SVF file
// as 2CE.
BsBitString Bits(const char* text)
{
    return BsBitString(text, 2);
}

class Exporter : public UnitTest {
protected:
    // The file an SVF exporter writes for the states.
    std::string Svf(const std::vector<BsState>& states, bool extended = false, uint16_t width = 0)
    {
        const std::string file = Path("out.svf");
        {
            // The inner scope destroys the exporter before the file is read. No EnsureClosed is
            // called here, so the closing lines of the file depend on that destruction.
            BsSvfExporter svf(file, extended, width, '0');
            svf.EnsureOpen();
            for (const BsState& s : states)
                svf.Export(s);
        }
        return ReadFile(file);
    }
    // The read and CRC values get all-ones masks of their own length, so a CRC of 0110 comes with
    // the mask 1111. An empty string gives an empty pair, which leaves the field out of the
    // statement.
    static BsState Capture(const char* expected, const char* mask, const char* read = "", const char* crc = "")
    {
        BsState s(Bits(expected), Bits(mask));
        s.SetOutputPair(Bits(read), Bits(std::string(std::strlen(read), '1').c_str()));
        s.SetCrcPair(Bits(crc), Bits(std::string(std::strlen(crc), '1').c_str()));
        return s;
    }
};

TEST_F(Exporter, EveryStatementOfTheStandardDialect)
{
    BsState sir(Bits("1011001110"), true);
    sir.SetComment("[0: ISC_ENABLE] ");
    // The second argument of a shift state selects the statement, true for SIR and false for SDR.
    // An empty data shift is still written, as SDR 0. The three wait states cover no cost, cycles
    // only and time only.
    const std::vector<BsState> states = {
        BsState(),
        sir,
        BsState(Bits("00000001"), false),
        BsState(BsBitString(), false),
        Capture("1010", "1111"),
        Capture("1010", "0011", "1100", "0110"),
        Capture("", "0011", "0000"),
        BsState(0, 0.0),
        BsState(1000, 0.0),
        BsState(0, 0.001),
    };
    // In this dialect the CRC and READ fields follow the semicolon as comment lines starting with
    // '!', so a standard SVF reader skips them. A MASK without a TDO turns into a comment in the
    // same way.
    const std::string expected =
        "! Ostravel Release 1.01\n\n"
        "\n\n! Initialize\n\nHDR\t0;\nHIR\t0;\nTDR\t0;\nTIR\t0;\nENDDR\tDRPAUSE;\nENDIR\tIRPAUSE;\n"
        "FREQUENCY\t1.00E+006 HZ;\nSTATE\tIDLE;\n\n"
        "\n! [0: ISC_ENABLE] \nSIR\t10\n\tTDI\t(2CE);\n"
        "SDR\t8\n\tTDI\t(01);\n"
        "SDR\t0\n\tTDI\t();\n"
        "SDR\t4\n\tTDI\t(0)\n\tTDO\t(A)\n\tMASK\t(F);\n" // every bit compared: an all-ones MASK
        "SDR\t4\n\tTDI\t(0)\n\tTDO\t(A)\n\tMASK\t(3);\n\t!CRC\t(6)\n\t!CMASK\t(F)\n\t!READ\t(C)\n\t!RMASK\t(F)\n"
        "SDR\t4\n\tTDI\t(0);\n\t!MASK\t(3)\n" // no TDO; all-zero READ: none
        "RUNTEST\tIDLE;\n"
        "RUNTEST\tIDLE\t1000 TCK;\n"
        "RUNTEST\tIDLE\t1.000000E-003 SEC;\n"
        "\n\n! This is the end of SVF file \n";
    // The whole file is compared, so a changed tab or blank line fails the test too.
    EXPECT_EQ(Svf(states), Crlf(expected));
}

TEST_F(Exporter, TheExtendedDialectWritesReadAndCrcFieldsIntoTheStatement)
{
    const std::string svf = Svf({Capture("1010", "0011", "1100", "0110"), Capture("", "1111", "1")}, true);
    // Here the semicolon comes after RMASK: the CRC and READ fields are part of the SDR statement
    // and no longer comments.
    EXPECT_NE(svf.find(Crlf("SDR\t4\n\tTDI\t(0)\n\tTDO\t(A)\n\tMASK\t(3)\n\tCRC\t(6)\n\tCMASK\t(F)\n\tREAD\t(C)\n"
                            "\tRMASK\t(F);\n")),
              std::string::npos);
    // Without an expected value both TDO and MASK are left out, while READ and its mask stay.
    EXPECT_NE(svf.find(Crlf("SDR\t4\n\tTDI\t(0)\n\tREAD\t(1)\n\tRMASK\t(1);\n")), std::string::npos);
}

TEST_F(Exporter, TheFormatterExpandsTabsAndWrapsUnderTheFirstCharacter)
{
    BsState comment(Bits("11101000"), true);
    comment.SetComment("[0: ISC_ENABLE] [1: ISC_ENABLE] ");
    // 300 one bits make 75 hex digits, too many for one line of 80 columns.
    const std::string svf = Svf({BsState(), comment, BsState(BsBitString(300, '1'), false)}, false, 80);
    std::vector<std::string> lines;
    std::istringstream in(svf);
    // getline leaves the CR at the end of each line. It is cut off here, and the test for an empty
    // line keeps back() from being called on an empty string.
    for (std::string l; std::getline(in, l);)
        lines.push_back(l.substr(0, l.size() - (l.empty() || l.back() != '\r' ? 0 : 1)));
    EXPECT_TRUE(HasLine(lines, "HDR     0;"));
    // Both parts together would take 34 columns and fit easily, so the comment is split at each
    // bracketed part and not at the width. Every piece needs its own '!', as an SVF comment ends
    // with its line.
    EXPECT_TRUE(HasLine(lines, "! [0: ISC_ENABLE] "));
    EXPECT_TRUE(HasLine(lines, "! [1: ISC_ENABLE] "));
    // Tabs expand to 8 columns, so the parenthesis stands after 16 of them: 16 + 1 + 63 digits =
    // 80. The other 12 digits continue on the next line, indented by 16.
    EXPECT_TRUE(HasLine(lines, "        TDI     (" + std::string(63, 'F')));
    EXPECT_TRUE(HasLine(lines, std::string(16, ' ') + std::string(12, 'F') + ");"));
    for (const std::string& l : lines)
        EXPECT_LE(l.size(), 80u) << l;
    EXPECT_EQ(lines.back(), "! This is the end of SVF file ");
    // Widths up to 40 format at 40.
    const std::string narrow = Svf({BsState(BsBitString(100, '1'), false)}, false, 10);
    // The same sum at 40 columns: 16 + 1 + 23 = 40, which leaves 2 of the 25 digits for the next
    // line.
    EXPECT_NE(narrow.find(Crlf("        TDI     (" + std::string(23, 'F') + "\n" + std::string(16, ' '))),
              std::string::npos);
}

TEST_F(Exporter, AnIllegalStateIsWrittenAndFailsTheRun)
{
    const std::string file = Path("bad.svf");
    BsSvfExporter svf(file, false, 0, '0');
    svf.EnsureOpen();
    BsState odd;
    // Forces a type for which the exporter has no statement. Export writes a marker line into the
    // file and still throws.
    odd.SetTypeForTest(static_cast<TypeOfState>(9));
    EXPECT_THROW(svf.Export(odd), BsErrorList);
    // Closed before reading, so that the marker line is in the file.
    svf.EnsureClosed();
    EXPECT_NE(ReadFile(file).find("! ILLEGAL STATE\r\n"), std::string::npos);
    // A fill character that is not accepted is refused by the constructor, before anything is
    // opened.
    EXPECT_THROW(BsSvfExporter(file, false, 0, 'x'), BsErrorBadParameter);
    EXPECT_THROW(BsJtagExporter('2'), BsErrorBadParameter);
    BsJtagExporter closed('0');
    // Export does not open the exporter by itself. A state handed over before EnsureOpen throws.
    EXPECT_THROW(closed.Export(BsState()), BsErrorNoContext);
}

TEST_F(Exporter, AFileThatCannotBeCreatedLeavesNoContextOpen)
{
    BsSvfExporter svf(Path("missing/dir/out.svf"), false, 0, '0');
    try {
        svf.EnsureOpen();
        FAIL() << "opened";
    } catch (const BsErrorList& list) {
        EXPECT_EQ(list.Messages().messages.back().Format(),
                  "Error: file exporter - " + Path("missing/dir/out.svf") + ": cannot write");
    }
    EXPECT_FALSE(svf.IsOpen());
    // A new context can be begun straight after the failed opening. End pairs it, so the log is
    // balanced for the second half of the test.
    EXPECT_NO_THROW(BsMessageLog::Instance().Begin("next"));
    BsMessageLog::Instance().End();

    // Through ProgramChain: the message list of the opening fails the call.
    IscChain chain;
    IscDeviceInfo d = Cpld(kProgram, Board("cpld1532_program.isc"));
    chain.PasteDevice(0, &d);
    const std::string file = Path("missing/dir/chain.svf");
    chain.SetSVFFile(file.c_str());
    const std::string log = Path("run.log");
    // ProgramChain turns the exporter's exception into a return code and writes its message to the
    // log file.
    EXPECT_EQ(ProgramChain(0, &chain, log.c_str(), false), kScanUnitRunErrors);
    EXPECT_TRUE(HasLine(Lines(log), "Error: file exporter - " + file + ": cannot write"));
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The preload a host takes from ParseBsdl (the cells' safe values) and its
// USERCODE reach the scans of the device's SAMPLE and USERCODE activities.
TEST_F(Exporter, TheDevicesPreloadAndUsercodeReplaceTheFlowsBits)
{
    const std::string bsdl =
        Write("u.bsd", IscBsdl("FLOW_U Initialize (USERCODE wait TCK 1 32:0) (SAMPLE 16:0 wait TCK 1)",
                               "proc_u = (FLOW_U)", "U = (proc_u)"));
    // ParseBsdl fills this with what the device description offers a host. Its default preload is
    // handed back unchanged further down.
    IscUserInterface facts;
    ASSERT_EQ(ParseBsdl(bsdl.c_str(), &facts, nullptr), kScanUnitOk);
    IscDeviceInfo d;
    d.SetDeviceName("SIM_CPLD32");
    d.SetBSDLFilename(bsdl.c_str());
    d.NewAction()->SetActionName("BYPASS");
    IscAction* u = d.NewAction();
    u->SetActionName("U");
    u->Initialize(1);
    // Index 1 is action U; BYPASS was added first and has index 0.
    d.SetSelectedAction(1);
    d.SetPreloadData(*facts.GetDefaultPreloadData());
    // The flow itself expects 32:0, so finding CAFE0042 in the file proves that the device's
    // usercode took its place.
    d.SetUsercodeData(0xCAFE0042u);
    IscChain chain;
    chain.PasteDevice(0, &d);
    const std::string file = Path("u.svf");
    chain.SetSVFFile(file.c_str());
    // A positive result is success. On a failure the run's log is printed with the assertion.
    ASSERT_GT(ProgramChain(0, &chain, Path("u.log").c_str(), false), 0) << ReadFile(Path("u.log"));
    const std::string svf = ReadFile(file);
    EXPECT_NE(svf.find("TDO     (CAFE0042)"), std::string::npos) << svf;
    // Safe value 1 in cells 5, 6, 7, 12, 14 and 15; cell 0 is shifted first.
    EXPECT_NE(svf.find("SDR     16\r\n        TDI     (D0E0);"), std::string::npos) << svf;
}

TEST_F(Exporter, AFileExporterOpensOnceAndStartsItsFileAfreshAfterAClose)
{
    const std::string file = Path("again.svf");
    BsSvfExporter svf(file, false, 0, '0');
    svf.EnsureOpen();
    // Opening twice and closing twice have no further effect: the log at the end holds one line
    // for each change of state.
    svf.EnsureOpen();
    svf.Export(BsState(Bits("1010"), false));
    svf.EnsureClosed();
    svf.EnsureClosed();
    EXPECT_NE(ReadFile(file).find("SDR"), std::string::npos);
    svf.EnsureOpen();
    svf.EnsureClosed();
    // The second opening starts an empty file, so the SDR statement of the first session is gone.
    EXPECT_EQ(ReadFile(file).find("SDR"), std::string::npos);
    const std::string context = "Info: file exporter - " + file + ": ";
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{context + "open", context + "close", context + "open", context + "close"}));
}

TEST_F(Exporter, AWriteThatFailsAtTheEndFailsTheCallAndKeepsTheOldFile)
{
    const std::string file = Write("keep.svf", "old");
    IscChain chain;
    IscDeviceInfo d = Cpld(kProgram, Board("cpld1532_program.isc"));
    chain.PasteDevice(0, &d);
    chain.SetSVFFile(file.c_str());
    const std::string log = Path("run.log");
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with an error instead, and the exporter can report it.
    auto* handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int r = ProgramChain(0, &chain, log.c_str(), false);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the handler are put back before the checks, which read files and may print.
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(r, kScanUnitRunErrors);
    // The old content must survive, so a partly written export may not have replaced the target.
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_TRUE(HasLine(Lines(log), "Error: file exporter - " + file + ": cannot write"));
}

TEST_F(Exporter, AJtagCloseThatCannotReachIdleEndsItsContextAndKeepsTheError)
{
    fnSetCable("");
    PrepareCable();
    BsJtagExporter jtag('0');
    jtag.EnsureOpen();
    // Switched only after the opening, so that the close is the step that fails. The next line
    // confirms that Run-Test/Idle really cannot be reached.
    fnSetProtocol(ISP_PROTOCOL); // the older protocol has no Run-Test/Idle
    ASSERT_LT(fnJumpState(IDLE), 0);
    try {
        jtag.EnsureClosed();
        FAIL() << "closed";
    } catch (const BsErrorList& list) {
        EXPECT_EQ(list.Messages().messages.back().Format(), "Error: jtag exporter: jump to RUN_TEST_IDLE");
    }
    // The exporter counts as closed although the jump failed, and its message context has ended.
    // That is why the second EnsureClosed below has nothing left to do.
    EXPECT_FALSE(jtag.IsOpen());
    EXPECT_EQ(BsMessageLog::Instance().Depth(), 0u);
    EXPECT_NO_THROW(jtag.EnsureClosed()); // nothing more to close
    // The protocol is set outside the exporter and outlives it, so the cable is prepared again
    // before the test ends.
    PrepareCable();
}

// The live exporter on the simulated CPLD, on the parallel cable or on an
// EZ-USB cable that can be pulled out between two states.
class JtagExporter : public LiveTest {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        m_engine = std::make_unique<cablelink::ScopedEngine>(); // a lost cable stays with this test
        UseBoard("cpld1532.json");
    }
    // The open links are closed while their backend is still installed, and only then is it
    // removed. The scoped engine goes last, after the base class has finished with the cable.
    void TearDown() override
    {
        fnDisableUSBSupport();
        platform::usblink::CloseAll();
        platform::usblink::SetBackend(nullptr);
        LiveTest::TearDown();
        m_engine.reset();
    }
    // May be called again to plug the cable back in. The simulated bus is created only if the
    // current backend is not one already; with no backend the cast yields null and one is made.
    void PlugInUsb()
    {
        board->SetPlugged(true);
        if (!dynamic_cast<sim::SimEzUsbBus*>(platform::usblink::CurrentBackend().get()))
            platform::usblink::SetBackend(std::make_shared<sim::SimEzUsbBus>(board));
        fnSetMaxMutexDelay(0);
        std::string name = "EzUSB-0";
        // A failed ASSERT leaves only this helper, so the calling test would carry on.
        ASSERT_EQ(cablelink::EnableUsbCable("", name), kCableOk);
    }

    std::unique_ptr<cablelink::ScopedEngine> m_engine;
};

// Fails every capture it is given and describes itself as a device would.
class MismatchingMachine : public BsStateMachine {
public:
    explicit MismatchingMachine(std::string data) : m_data(std::move(data)) {}
    void Next() override {}
    std::unique_ptr<BsState> CurrentState() override { return nullptr; }
    // Keeps the bits as text so that a test can see which part of the shift reached this machine.
    // Returning false reports a mismatch.
    bool Capture(const BsBitString& bits) override
    {
        captured = bits.Text();
        return false;
    }
    // Fills in fixed values that the test can search for in the log. Only the data name varies, so
    // that the report can be checked with and without it.
    void Describe(BsFailureContext* c) override
    {
        c->action = "VERIFY";
        c->procedure = "proc_verify";
        c->flow = "FLOW_VERIFY";
        c->block = "REPEAT";
        c->data = m_data;
        c->line = 7;
        c->repeat = 2;
        c->expected = "0";
        c->captured = "1";
    }
    std::string captured;

private:
    std::string m_data;
};

TEST_F(JtagExporter, ACableThatFailsFailsEachStateWithItsOwnCode)
{
    // A pulled cable fails the shifts at once; its moves are queued, so a
    // move fails where the protocol has no Run-Test/Idle.
    enum Fault { kUnplugged, kNoIdle };
    struct Case {
        const char* name;
        BsState state;
        Fault fault;
        int code;
        const char* text;
    };
    // The first and the last state share code 0x3001 because both already fail in the jump to
    // Run-Test/Idle. Each kind of shift has a code of its own.
    const Case cases[] = {
        {"init", BsState(), kNoIdle, 0x3001, "jump to RUN_TEST_IDLE"},
        {"instruction", BsState(Bits("11101000"), true), kUnplugged, 0x3002, "shift instruction"},
        {"update", BsState(Bits("1010"), false), kUnplugged, 0x3003, "shift data"},
        {"capture", BsState(Bits("0000"), Bits("1111")), kUnplugged, 0x3004, "shift capture"},
        {"wait", BsState(5, 0.0), kNoIdle, 0x3001, "jump to RUN_TEST_IDLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlugInUsb();
        BsJtagExporter jtag('0');
        jtag.EnsureOpen();
        ASSERT_EQ(fnJumpState(RESET), 0); // so that every state has to move the TAP
        // The fault is set after the opening, which therefore succeeds, and hits only the export
        // of the state.
        if (c.fault == kUnplugged)
            board->SetPlugged(false);
        else
            fnSetProtocol(ISP_PROTOCOL);
        try {
            jtag.Export(c.state);
            // ADD_FAILURE does not return, unlike FAIL, so the protocol is still restored and the
            // remaining cases run.
            ADD_FAILURE() << "exported";
        } catch (const BsErrorList& list) {
            const BsMessage& last = list.Messages().messages.back();
            EXPECT_EQ(last.code, c.code);
            EXPECT_EQ(last.Format(), std::string("Error: jtag exporter: ") + c.text);
        }
        // Restored while jtag still exists, so its destruction and the next case both find the
        // JTAG protocol.
        fnSetProtocol(JTAG_1149_1);
    }
}

TEST_F(JtagExporter, AWaitClocksItsCyclesInRunTestIdleAndWaitsItsTime)
{
    BsJtagExporter jtag('0');
    jtag.EnsureOpen();
    ASSERT_EQ(fnJumpState(RESET), 0);
    ASSERT_EQ(fnJumpState(SHIFT_DR), 0);
    // Adds up busy waiting and sleeping on the virtual clock, so it does not matter which of the
    // two the exporter uses.
    const auto waited = [&] { return m_virtual.BusyWaited() + m_virtual.Slept(); };
    // Edges and time that one wait state costs.
    const auto cost = [&](int tck, double seconds) {
        const uint64_t edges = board->Chain().RisingEdges();
        const auto before = waited();
        jtag.Export(BsState(tck, seconds));
        // Whatever its cost, a wait state must leave the TAP in Run-Test/Idle.
        EXPECT_EQ(board->Chain().State(), sim::TapState::RunTestIdle);
        return std::make_pair(board->Chain().RisingEdges() - edges, waited() - before);
    };
    EXPECT_EQ(cost(0, 0.0).second, platform::Clock::Duration(0)); // from Shift-DR: only the move
    // Serves as the baseline for the edge counts below. It relies on the call before it, which has
    // moved the TAP to Run-Test/Idle.
    const auto still = cost(0, 0.0);                               // in Run-Test/Idle already
    EXPECT_EQ(still.second, platform::Clock::Duration(0));
    // Five cycles cost exactly five edges more than an empty wait, and a wait given as time adds
    // no edges at all.
    EXPECT_EQ(cost(5, 0.0).first, still.first + 5);
    const auto timed = cost(0, 0.004);
    EXPECT_EQ(timed.first, still.first);
    EXPECT_EQ(timed.second, std::chrono::milliseconds(4));
}

TEST_F(JtagExporter, EveryMismatchingDeviceOfAShiftIsReportedUnlessTheFirstStops)
{
    // The CPLD's IDCODE 0x156781DB split into three segments; the middle one
    // belongs to a device that sat the step out.
    MismatchingMachine first(""), last("array");
    BsState capture(Bits(std::string(32, '0').c_str()), Bits(std::string(32, '1').c_str()));
    // The widths add up to the 32 bits of the shift, 4 + 8 + 20. The state holds plain pointers to
    // the machines, which are declared before it and so outlive it.
    capture.Segments() = {{&first, 4}, {nullptr, 8}, {&last, 20}};
    // Builds the lines expected for one device. The data line is left out when the name is empty.
    const auto report = [](int device, const char* data) {
        std::vector<std::string> lines = {"unmatched capture", "device number = " + std::to_string(device),
                                          "action = VERIFY", "procedure = proc_verify", "flow = FLOW_VERIFY"};
        if (*data)
            lines.push_back(std::string("data = ") + data);
        for (const char* l : {"block = REPEAT", "repeat = 2", "at line 7 in BSDL file", "expected = 0", "captured = 1"})
            lines.push_back(l);
        for (std::string& l : lines)
            l = "Error: jtag exporter: " + l;
        return lines;
    };

    BsJtagExporter jtag('0');
    // Without stopping, Export returns normally and the mismatches remain in the log, where Check
    // turns them into an exception later.
    jtag.SetStopOnError(false);
    jtag.EnsureOpen();
    ASSERT_EQ(fnJumpState(RESET), 0); // IDCODE selected
    EXPECT_NO_THROW(jtag.Export(capture));
    // The segments run from the top of the code: the digit 1 goes to the first machine, 56 to
    // nobody and 781DB to the last.
    EXPECT_EQ(first.captured, "0001");
    EXPECT_EQ(last.captured, "01111000000111011011");
    std::vector<std::string> expected = {"Info: jtag exporter: open"};
    const std::vector<std::string> firstReport = report(0, "");
    expected.insert(expected.end(), firstReport.begin(), firstReport.end());
    // The device number is the segment's position. The segment without a machine is counted, so
    // the last one is number 2.
    const std::vector<std::string> second = report(2, "array");
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(LogLines(), expected);
    EXPECT_THROW(BsMessageLog::Instance().Check(), BsErrorList);

    jtag.SetStopOnError(true);
    // The reset selects IDCODE again, so the second capture meets the same bits and the first
    // machine mismatches again.
    ASSERT_EQ(fnJumpState(RESET), 0);
    // Emptied so that text left over from the first capture cannot pass for a new call.
    last.captured.clear();
    EXPECT_THROW(jtag.Export(capture), BsErrorList);
    EXPECT_EQ(last.captured, ""); // the walk ended at the first
    capture.Segments() = {{nullptr, 32}};
    EXPECT_NO_THROW(jtag.Export(capture)); // nobody to compare: nothing logged
    // The log is not cleared by the test, so the messages of the previous throw must already be
    // gone from it.
    EXPECT_EQ(BsMessageLog::Instance().Count(), 0);
}

} // namespace
