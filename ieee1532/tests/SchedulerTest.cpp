// The scheduler, the context handles and the repository of parsed files.

#include <sys/stat.h>
#include <utime.h>

#include "ieee1532/BsErrors.h"
#include "ieee1532/BsIscData.h"
#include "ieee1532/BsRepository.h"
#include "ieee1532/BsScheduler.h"
#include "ieee1532/tests/ScanUnitTestUtil.h"

namespace {

using namespace bstest;

// Tests that only read the CPLD's description use this path directly. The one that changes a
// file's times works on a copy in the scratch directory, so the shared board file keeps its own.
const std::string kCpld = Board("cpld1532.bsd");
const std::string kData = Board("cpld1532_program.isc");
constexpr int kRead = 3; // the CPLD's READ action, counted from 0

// Hands every capturing machine all-zero bits, as a chain of blank devices would.
class ZeroCaptureExporter : public RecordingExporter {
public:
    using RecordingExporter::RecordingExporter;
    // Records the call first, so the list of calls stays the same as with the plain recorder. Then
    // each segment that has a machine gets as many zeros as the segment is long; segments without
    // a machine are skipped.
    void ShiftDataCompare(const BsBitString& e, const BsBitString& m, const BsState& s) override
    {
        RecordingExporter::ShiftDataCompare(e, m, s);
        for (const BsCaptureSegment& seg : s.Segments())
            if (seg.machine)
                seg.machine->Capture(BsBitString(seg.length, '0'));
    }
};

// Tells when it is destroyed.
class CountedExporter : public BsExporter {
public:
    // Keeps a reference to the caller's counter, so every scheduler that owns such an exporter has
    // to be gone before that counter goes out of scope.
    explicit CountedExporter(int& gone) : m_gone(gone) {}
    ~CountedExporter() override { ++m_gone; }

private:
    int& m_gone;
};

// Sets access and modification time alike. A failed ASSERT in here returns from this helper only;
// the calling test is marked as failed but runs on.
void SetTime(const std::string& path, time_t seconds)
{
    utimbuf t{seconds, seconds};
    ASSERT_EQ(::utime(path.c_str(), &t), 0);
}

// The list is a member of the fixture because the recording exporters hold a reference to it; it
// outlives the schedulers that the tests create as locals.
class Scheduler : public UnitTest {
protected:
    std::vector<std::string> calls;
};

// Handle 0 asks for a new number, and any other value has to be a handle already in the table.
// After 1 is released the next new handle is 3, not 1, so a stale handle cannot reach a later
// scheduler.
TEST_F(Scheduler, HandlesStartAtOneAndAreNeverReused)
{
    BsHandleTable& table = BsHandleTable::Instance();
    int gone = 0;
    auto make = [&] { return std::make_unique<BsScheduler>(0, std::make_unique<CountedExporter>(gone)); };
    EXPECT_EQ(table.Register(0, make()), 1);
    EXPECT_EQ(table.Register(0, make()), 2);
    table.Release(1);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(table.Register(0, make()), 3);
    EXPECT_EQ(table.Register(2, make()), 2); // replaces and releases the old one
    EXPECT_EQ(gone, 2);
    EXPECT_THROW(table.Register(7, make()), BsErrorNotFound);
    EXPECT_FALSE(table.Holds(7));
    table.Release(99); // ignored
    EXPECT_THROW(table.Lookup(1), BsErrorNotFound);
    // Five schedulers were made: one released, one replaced, one refused, and the two under
    // handles 2 and 3 go here. Left to TearDown, they would count into a local that no longer
    // exists.
    table.Clear();      // while the counter lives
    EXPECT_EQ(gone, 5); // with the one refused under handle 7
}

// Four refreshes give three loads: the second finds the file unchanged, while each new file time
// causes another load.
TEST_F(Scheduler, TheRepositoryReloadsAFileOnlyWhenItChanged)
{
    BsRepository& repo = BsRepository::Instance();
    const std::string bsdl = Write("c.bsd", ReadFile(kCpld));
    repo.RefreshBsdl(bsdl);
    repo.RefreshBsdl(bsdl);
    EXPECT_EQ(repo.Loads(), 1);
    // Holding this pointer keeps the first model alive after its replacement. Its address
    // therefore cannot be used again, which makes the later comparison of the two pointers
    // reliable.
    const std::shared_ptr<const BsDevice> first = repo.GetBsdl(bsdl);
    // A fixed time far in the past differs from that of the file just written, so the change is
    // seen without waiting for the clock to move on.
    SetTime(bsdl, 1000000000);
    repo.RefreshBsdl(bsdl);
    EXPECT_EQ(repo.Loads(), 2);
    SetTime(bsdl, 999999999); // an older copy put back counts as a change too
    repo.RefreshBsdl(bsdl);
    EXPECT_EQ(repo.Loads(), 3);
    EXPECT_EQ(first->GetEntityName(), "SIM_CPLD32"); // a replaced model lives while it is used
    EXPECT_NE(repo.GetBsdl(bsdl), first);
    EXPECT_THROW(repo.GetBsdl(Path("C.BSD")), BsErrorNotFound); // names are paths, case counts
}

// Uses are counted: two acquires and one release leave one use, so the first purge keeps the
// model. The second release ends the last use, and the next purge drops it.
TEST_F(Scheduler, PurgeKeepsWhatLivingContextsUse)
{
    BsRepository& repo = BsRepository::Instance();
    repo.RefreshBsdl(kCpld);
    repo.AcquireBsdl(kCpld);
    repo.AcquireBsdl(kCpld);
    repo.ReleaseBsdl(kCpld);
    repo.Purge();
    EXPECT_NO_THROW(repo.GetBsdl(kCpld));
    repo.ReleaseBsdl(kCpld);
    repo.Purge();
    EXPECT_THROW(repo.GetBsdl(kCpld), BsErrorNotFound);
    EXPECT_NO_THROW(repo.ReleaseData(""));
    // Acquiring does not load: a name that was not refreshed before is an error.
    EXPECT_THROW(repo.AcquireData("none"), BsErrorNotFound);
}

TEST_F(Scheduler, AFileThatCannotBeReadIsReportedAsNotAccessible)
{
    try {
        BsRepository::Instance().RefreshBsdl(Path("absent.bsd"));
        FAIL() << "refreshed";
    } catch (const BsErrorList& list) {
        EXPECT_EQ(list.Messages().messages.back().Format(), "Error: " + Path("absent.bsd") + ": not accessible");
    }
    // The depth has to be back at 0 although the refresh was left by an exception.
    EXPECT_EQ(BsMessageLog::Instance().Depth(), 0u);
}

// Strategies 0 and 1 are used by the other tests; 2 is the first one refused. The arguments of
// AddDevice are the BSDL file, the data file, the action's index and the output file.
TEST_F(Scheduler, ConstructionAndAddingRefuseBadArguments)
{
    try {
        BsScheduler bad(2, std::make_unique<RecordingExporter>(calls));
        FAIL() << "constructed";
    } catch (const BsErrorInternal& e) {
        EXPECT_STREQ(e.what(), "unknown schedule strategy");
    }
    EXPECT_THROW(BsScheduler(0, nullptr), BsErrorBadParameter);
    BsScheduler s(0, std::make_unique<RecordingExporter>(calls));
    EXPECT_THROW(s.Run(), BsErrorNoContext);
    EXPECT_THROW(s.AddDevice(nullptr, nullptr, 0, nullptr), BsErrorBadParameter);
    EXPECT_THROW(s.AddDevice(kCpld.c_str(), nullptr, 9, nullptr), BsErrorBadParameter);
    EXPECT_THROW(s.AddDevice(kCpld.c_str(), nullptr, 0, nullptr), BsErrorList); // PROGRAM needs data
    // A refused device leaves no partly built entry in the chain.
    EXPECT_EQ(s.oDaisyChain.Size(), 0);
}

// With nothing to program, the run exports no state at all, not even the initial one. A finished
// scheduler cannot be run a second time.
TEST_F(Scheduler, AChainOfBypassedDevicesOpensAndClosesTheExporter)
{
    BsScheduler s(1, std::make_unique<RecordingExporter>(calls));
    s.AddBypassDevice(BsBitString("1111", 2), BsBitString());
    EXPECT_EQ(s.oDaisyChain.Machine(0).BypassUpdateBits().Length(), 1); // no data bits: a register of one
    s.Run();
    EXPECT_EQ(calls, (std::vector<std::string>{"open", "close"}));
    EXPECT_THROW(s.Run(), BsErrorNotAnyMore);
}

// One flow is marked unprocessed, and exactly one Trap is expected to leave Run. Calling Run again
// on the same scheduler carries on from there. The traps go into calls and the exported states
// into reference, so the two can be checked apart.
TEST_F(Scheduler, APausedRunResumesAfterTheLastExportedState)
{
    const std::string paused = Write("p.bsd", IscBsdl("FLOW_A Initialize (ISC_NOOP 1:1 wait TCK 1), "
                                                      "FLOW_B unprocessed Initialize (ISC_NOOP 1:0 wait TCK 2)",
                                                      "proc_a = (FLOW_A), proc_b = (FLOW_B)", "AB = (proc_a, proc_b)"));
    std::vector<std::string> reference;
    {
        BsScheduler s(0, std::make_unique<RecordingExporter>(reference));
        s.AddDevice(paused.c_str(), nullptr, 0, nullptr);
        while (true) {
            try {
                s.Run();
                break;
            } catch (const BsFiniteStateMachine::Trap&) {
                calls.push_back("trap");
            }
        }
    }
    EXPECT_EQ(calls, std::vector<std::string>{"trap"});
    // The flows differ in data bit and wait, so a repeated or lost state shows which flow it came
    // from: "1:1 wait TCK 1" gives "dr 1" and "wait 1". FLOW_DONE, which IscBsdl adds, leaves no
    // line.
    const std::vector<std::string> expected = {"open",
                                               "init",
                                               "ir 11100000 [0: ISC_NOOP] ",
                                               "dr 1",
                                               "wait 1 0.000000",
                                               "ir 11100000 [0: ISC_NOOP] ",
                                               "dr 0",
                                               "wait 2 0.000000",
                                               "close"};
    EXPECT_EQ(reference, expected); // nothing exported twice, nothing lost
}

// Only the device at position 1 has an output file. The bypassed device before it still counts,
// hence "chip 1" in the message.
TEST_F(Scheduler, OutputDataGoesToTheFileNamedForItsPosition)
{
    const std::string out = Path("out.isc");
    {
        BsScheduler s(0, std::make_unique<ZeroCaptureExporter>(calls));
        s.AddBypassDevice(BsBitString("1111", 2), BsBitString("0", 2));
        s.AddDevice(kCpld.c_str(), nullptr, kRead, out.c_str());
        s.AddDevice(kCpld.c_str(), nullptr, 2 /* ERASE */, nullptr);
        // The log is emptied before the run and again before the export, so that the exact
        // comparison below sees the export's messages alone.
        BsMessageLog::Instance().Clear();
        s.Run();
        std::vector<uint32_t> crcs;
        s.CollectDataCrcs(crcs);
        // One entry per position in the chain, the bypassed device included.
        EXPECT_EQ(crcs, (std::vector<uint32_t>{0, 0, 0}));
        BsMessageLog::Instance().Clear();
        EXPECT_NO_THROW(s.ExportIscData("\t"));
        EXPECT_EQ(LogLines(), (std::vector<std::string>{"Info: " + out + ": chip 1 (SIM_CPLD32)",
                                                        "Info: " + out + ": exported as ISC DATA file"}));
    }
    const auto read = ParseIscDataFile(out, true);
    ASSERT_TRUE(read);
    const BsIscRowGroup& rows = read->FindBlock("array").GetGroup(kIscRepeat);
    ASSERT_EQ(rows.GetCount(), 8);
    EXPECT_EQ(rows.GetAt(7)->GetText(), "00000000");
    // The header line has to follow the opening parenthesis directly, at offset 17 (14 characters,
    // CR LF, parenthesis). Its tab is the indent passed to ExportIscData.
    EXPECT_EQ(ReadFile(out).find("\r\n\theader\r\n"), std::string("IEEE_1532_Data\r\n(").size());
}

// Neither AddDevice nor Run objects to the missing name; the error comes when the captured data is
// to be written.
TEST_F(Scheduler, OutputWithoutAFileNameFailsTheExport)
{
    BsScheduler s(1, std::make_unique<ZeroCaptureExporter>(calls));
    s.AddBypassDevice(BsBitString("1111", 2), BsBitString("0", 2));
    s.AddDevice(kCpld.c_str(), nullptr, kRead, "");
    s.Run();
    BsMessageLog::Instance().Clear();
    try {
        s.ExportIscData("\t");
        FAIL() << "exported";
    } catch (const BsErrorList& list) {
        EXPECT_EQ(list.Messages().messages.back().Format(),
                  "Error: chip 1: output ISC DATA file name required but not provided");
    }
}

} // namespace
