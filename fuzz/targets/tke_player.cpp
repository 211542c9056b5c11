// The TKE player's opcode loop over any file. The first byte picks what the
// play drives: bit 0 the tester vector writer (into /dev/null) or a sink
// that answers compares as bits 6-7 say; bits 1-2 a 1.0 file's layout;
// bit 3 the memory stream's form; bit 4 the older protocol; bit 5
// continue-on-error.
// The rest is the TKE file. Clocks, waits and scans are what a file asks
// for: a statement budget, a budget of the bits its scans ask for (a few
// bytes may ask for scans of 2^26 bits each) and the sink's own budget
// (bits, clocks and calls) keep each play short, and the sink stops
// forwarding once it is spent.
#include <cstdio>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "tkprocessor/PlaySink.h"
#include "tkprocessor/TKProcessor.h"

namespace {

using tkprocessor::Padding;
using tkprocessor::PlaySink;
using tkprocessor::SinkBytes;
using tkprocessor::StreamPin;

constexpr std::uint64_t kStatements = 20000;
constexpr std::uint64_t kSinkCost = std::uint64_t{1} << 18;
constexpr std::uint64_t kScanBits = std::uint64_t{1} << 20;

// Counts what the play asks of it; past its budget every scan fails with a
// cable error, and nothing more reaches the sink behind it.
class BudgetSink : public PlaySink {
public:
    explicit BudgetSink(PlaySink& inner) : m_inner(inner) {}

    int Shift(bool dr, bool byteMode, std::uint32_t bits, const SinkBytes& tdi, const SinkBytes* tdo,
              const SinkBytes* mask) override
    {
        ++shifts;
        fuzz::Require(tdi.size() >= (bits + 7) / 8, "TDI holds the scan's bits");
        fuzz::Require(!tdo || tdo->size() >= (bits + 7) / 8, "TDO holds the scan's bits");
        fuzz::Require(!mask || mask->size() >= (bits + 7) / 8, "MASK holds the scan's bits");
        if (!Spend(bits))
            return kCableNoPath;
        return m_inner.Shift(dr, byteMode, bits, tdi, tdo, mask);
    }
    eStates State() override { return m_inner.State(); }
    void JumpState(eStates state) override
    {
        if (Spend(1))
            m_inner.JumpState(state);
    }
    void Clocks(int count) override
    {
        fuzz::Require(count >= 0, "a clock count is never negative");
        if (Spend(static_cast<std::uint64_t>(count)))
            m_inner.Clocks(count);
    }
    void WaitUs(std::uint64_t us) override
    {
        if (Spend(1))
            m_inner.WaitUs(us);
    }
    void SetPin(StreamPin pin, bool high) override
    {
        if (Spend(1))
            m_inner.SetPin(pin, high);
    }
    void SetEnd(bool dr, eStates state) override
    {
        if (Spend(1))
            m_inner.SetEnd(dr, state);
    }
    void SetPadding(Padding which, std::uint32_t bits, const SinkBytes* value) override
    {
        fuzz::Require(!value || value->size() >= (bits + 7) / 8, "a header's value holds its bits");
        if (Spend(bits))
            m_inner.SetPadding(which, bits, value);
    }
    void SetFrequency(float kHz) override
    {
        if (Spend(1))
            m_inner.SetFrequency(kHz);
    }
    void PollBatch(int tries) override
    {
        if (Spend(1))
            m_inner.PollBatch(tries);
    }
    void PollDone(int tries, int total) override
    {
        if (Spend(1))
            m_inner.PollDone(tries, total);
    }
    int Ceo() override { return Spend(1) ? m_inner.Ceo() : 1; }
    bool Compares() const override { return m_inner.Compares(); }

    long shifts = 0;

private:
    bool Spend(std::uint64_t cost)
    {
        m_cost += cost + 1;
        return m_cost <= kSinkCost;
    }

    PlaySink& m_inner;
    std::uint64_t m_cost = 0;
};

// A board that answers: every compare passes (0), fails (1), fails every
// other time (2) or two times in three (3); the TAP stands where it was
// last sent.
class AnsweringSink : public PlaySink {
public:
    explicit AnsweringSink(unsigned answers) : m_answers(answers) {}

    int Shift(bool, bool, std::uint32_t, const SinkBytes&, const SinkBytes* tdo, const SinkBytes*) override
    {
        if (!tdo)
            return kCableOk;
        return Next() ? kCableOk : kCableFailed;
    }
    eStates State() override { return m_state; }
    void JumpState(eStates state) override { m_state = state; }
    void Clocks(int) override {}
    void WaitUs(std::uint64_t) override {}
    void SetPin(StreamPin, bool) override {}
    void SetEnd(bool, eStates) override {}
    void SetPadding(Padding, std::uint32_t, const SinkBytes*) override {}
    void SetFrequency(float) override {}
    void PollBatch(int) override {}
    void PollDone(int tries, int total) override
    {
        fuzz::Require(tries >= 1 && tries <= total, "a poll's tries lie within its count");
    }
    int Ceo() override { return Next() ? 1 : 0; }
    bool Compares() const override { return true; }

private:
    bool Next()
    {
        const unsigned turn = m_turn++;
        switch (m_answers) {
        case 0: return true;
        case 1: return false;
        case 2: return turn % 2 == 1;
        default: return turn % 3 == 2;
        }
    }

    unsigned m_answers;
    unsigned m_turn = 0;
    eStates m_state = RESET;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static std::FILE* null = std::fopen("/dev/null", "w");
    static const tkedecode::Tke10Layout kLayouts[] = {tkedecode::Tke10Layout::kQorBinary,
                                                      tkedecode::Tke10Layout::kTwoByte,
                                                      tkedecode::Tke10Layout::kFixedWidth,
                                                      tkedecode::Tke10Layout::kQorBinary};
    const unsigned mode = data[0];
    tkprocessor::PlayOptions options;
    options.statementBudget = kStatements;
    options.bitBudget = kScanBits;
    options.layout = kLayouts[(mode >> 1) & 3];
    options.memoryStream = (mode & 0x08) != 0;
    options.continueOnError = (mode & 0x20) != 0;
    if (mode & 0x10)
        options.protocol = ISP_PROTOCOL;

    std::unique_ptr<PlaySink> inner;
    if (mode & 1)
        inner = tkprocessor::MakeVectorSink(null, options.protocol != JTAG_1149_1);
    else
        inner = std::make_unique<AnsweringSink>(mode >> 6);
    BudgetSink sink(*inner);
    const tkprocessor::PlayReport report = tkprocessor::PlayInto(data + 1, size - 1, options, sink);

    fuzz::Require(report.result == kTkePlayed || (report.result <= kTkeVerifyFailed && report.result >= kTkeStopped),
                  "a play ends with one of the player's codes");
    fuzz::Require(report.scans == sink.shifts, "every scan the play counts reached the sink");
    fuzz::Require(report.failedCompares >= 0 && report.retries >= 0 && report.bits >= 0, "counts are never negative");
    // Nothing reads TDO back while the vectors are written: no compare fails.
    if (mode & 1)
        fuzz::Require(report.failedCompares == 0 && report.result != kTkeVerifyFailed,
                      "no compare fails in a tester vector file");
    return 0;
}
