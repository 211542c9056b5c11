/*
 * Turns the states of a programming run into effects, either text written to a file or shifts on
 * the download cable, and keeps the open or closed condition that the exporters share. Control
 * enters through EnsureOpen, then Export picks one virtual handler by the state's type, and
 * EnsureClosed ends the run. The derived Open methods begin a message log context and Close ends
 * it, so the two must stay paired, on failure paths too. On the cable, captured bits are cut into
 * device segments and handed to the state machines, which judge them.
 */
#include "ieee1532/BsExporter.h"

#include "cable/BitStream.h"
#include "cable/CableLink.h"
#include "ieee1532/BsErrors.h"
#include "ieee1532/BsFlow.h"
#include "ieee1532/BsMessageLog.h"
#include "ieee1532/BsStateMachine.h"

void BsExporter::EnsureOpen()
{
    // The flag is set only after Open returns, so an Open that throws leaves the exporter closed
    // and a later call tries again.
    if (m_opened)
        return;
    Open();
    m_opened = true;
}

void BsExporter::Export(const BsState& state)
{
    if (!m_opened)
        throw BsErrorNoContext();
    switch (state.GetType()) {
    case INIT: Initialize(state); break;
    case INSTRUCTION: ShiftInstruction(state.GetInstructionBits(), state); break;
    case UPDATE: ShiftData(state.GetUpdateBits(), state); break;
    case WAIT: Wait(state.GetWait(), state); break;
    case CAPTURE: ShiftDataCompare(state.GetExpected(), state.GetMask(), state); break;
    default: IllegalState(state); break;
    }
}

void BsExporter::CloseFailed(int code, const char* text)
{
    BsMessageLog& log = BsMessageLog::Instance();
    log.Add(code, text);
    log.End();
    // Cleared before Check, which may throw; otherwise a later EnsureClosed, such as the one in a
    // destructor, would run Close again on an ended context.
    m_opened = false;
    log.Check();
    // Reached only when Check returns; the method is declared as never returning.
    throw BsErrorInternal("not throwing error list exception");
}

void BsExporter::EnsureClosed()
{
    if (!m_opened)
        return;
    Close();
    m_opened = false;
}

namespace {

// The writer of a file exporter that adds nothing of its own.
class BsPlainWriter : public BsOutputWriter {
public:
    // Keeps only a reference, so the stream, which belongs to the exporter's BsOutputFile, must
    // exist whenever Stream() is used.
    explicit BsPlainWriter(std::ostream& stream) : m_stream(stream) {}
    std::ostream& Stream() override { return m_stream; }

private:
    std::ostream& m_stream;
};

} // namespace

BsFileExporter::~BsFileExporter() = default;

std::unique_ptr<BsOutputWriter> BsFileExporter::CreateWriter(std::ostream&)
{
    return nullptr;
}

void BsFileExporter::Open()
{
    m_file.reset();
    m_writer.reset();
    BsMessageLog& log = BsMessageLog::Instance();
    log.Begin("file exporter - " + m_fileName);
    log.Add(bscode::kInfo, "open");
    try {
        m_file = std::make_unique<BsOutputFile>(m_fileName);
        m_writer = CreateWriter(m_file->Stream());
        // The base CreateWriter returns null. A writer must be in place before WriteHeader,
        // because Stream() dereferences it.
        if (!m_writer)
            m_writer = std::make_unique<BsPlainWriter>(m_file->Stream());
    } catch (const BsErrorFileAccess&) {
        // The context is ended here because m_opened is still false, so EnsureClosed would not do
        // it.
        m_file.reset();
        log.Add(bscode::kFileAccess, "cannot write");
        log.End();
        log.Check();
        throw BsErrorInternal("not throwing error list exception");
    }
    WriteHeader();
}

void BsFileExporter::Close()
{
    if (!m_file)
        return;
    // The order matters: the trailer may go through the writer, and Finish may still write to the
    // stream, so the file is closed last.
    WriteTrailer();
    m_writer->Finish();
    BsMessageLog& log = BsMessageLog::Instance();
    try {
        // Moved to a local so that m_file is already empty if Close throws, and a repeated Close
        // returns at once.
        std::unique_ptr<BsOutputFile> file = std::move(m_file);
        file->Close();
    } catch (const BsErrorFileAccess&) {
        CloseFailed(bscode::kFileAccess, "cannot write"); // the file did not reach the disk whole
    }
    log.Add(bscode::kInfo, "close");
    log.End();
}

BsJtagExporter::BsJtagExporter(char fillBit) : m_fill(fillBit)
{
    if (fillBit != '0' && fillBit != '1')
        throw BsErrorBadParameter();
}

BsJtagExporter::~BsJtagExporter()
{
    try {
        // An exception leaving a destructor would terminate the program. Virtual calls made from
        // here resolve to this class's versions, not to those of a derived class.
        EnsureClosed();
    } catch (const std::exception&) {
        // the messages stay in the log for the entry point
    }
}

void BsJtagExporter::Open()
{
    BsMessageLog& log = BsMessageLog::Instance();
    log.Begin("jtag exporter");
    log.Add(bscode::kInfo, "open");
}

void BsJtagExporter::JumpToIdle()
{
    if (fnJumpState(IDLE) != kCableOk) {
        BsMessageLog::Instance().Add(bscode::kJumpIdle, "jump to RUN_TEST_IDLE");
        BsMessageLog::Instance().Check();
    }
}

void BsJtagExporter::Close()
{
    // Unlike in JumpToIdle, a failure here must also end the log context and mark the exporter
    // closed.
    if (fnJumpState(IDLE) != kCableOk)
        CloseFailed(bscode::kJumpIdle, "jump to RUN_TEST_IDLE");
    BsMessageLog::Instance().Add(bscode::kInfo, "close");
    BsMessageLog::Instance().End();
}

void BsJtagExporter::Initialize(const BsState&)
{
    JumpToIdle();
}

// Selector 0 goes with instruction bits and 1 with data bits. Nothing is captured, hence the null
// stream.
void BsJtagExporter::Shift(unsigned short selector, const BsBitString& bits, int code, const char* text)
{
    const std::unique_ptr<jtagShiftBitStream> stream = BsStreamFromBitString(bits);
    if (iscShiftData(selector, *stream, nullptr) != kCableOk) {
        BsMessageLog::Instance().Add(code, text);
        BsMessageLog::Instance().Check();
    }
}

void BsJtagExporter::ShiftInstruction(const BsBitString& bits, const BsState&)
{
    Shift(0, bits, bscode::kShiftInstruction, "shift instruction");
}

void BsJtagExporter::ShiftData(const BsBitString& bits, const BsState&)
{
    Shift(1, bits, bscode::kShiftData, "shift data");
}

void BsJtagExporter::Wait(const BsWaitTime& wait, const BsState&)
{
    // Idle comes first so that the clocks and the delay are spent there. Both parts can apply: tck
    // 100 with 0.015 seconds gives 100 clocks, then fnDelay(15).
    JumpToIdle();
    if (wait.tck != 0)
        RunTCK(wait.tck);
    if (wait.seconds != 0.0)
        fnDelay(static_cast<float>(wait.seconds * 1000.0));
}

void BsJtagExporter::IllegalState(const BsState&)
{
    BsMessageLog::Instance().Add(bscode::kGeneral, "illegle state");
    BsMessageLog::Instance().Check();
}

// The expected bits are not used here, since the machines compare in Capture. The mask gives only
// its length, the number of fill bits to shift.
void BsJtagExporter::ShiftDataCompare(const BsBitString&, const BsBitString& mask, const BsState& state)
{
    BsMessageLog& log = BsMessageLog::Instance();
    const std::unique_ptr<jtagShiftBitStream> data = BsStreamFromBitString(BsBitString(mask.Length(), m_fill));
    jtagShiftBitStream capture;
    capture.InitBuffer(mask.Length());
    if (iscShiftData(1, *data, &capture) != kCableOk) {
        log.Add(bscode::kShiftCapture, "shift capture");
        log.Check();
        return;
    }
    const BsBitString captured = BsBitStringFromStream(capture);
    int offset = 0;
    int position = 0;
    for (const BsCaptureSegment& segment : state.Segments()) {
        if (segment.machine) {
            // With segments of 1, 32 and 1 bits the offsets are 0, 1 and 33. The clamp keeps the
            // start inside the string when fewer bits came back.
            const BsBitString part = captured.Substring(std::min(offset, captured.Length()), segment.length);
            if (!segment.machine->Capture(part)) {
                ReportMismatch(*segment.machine, position);
                // Without the stop the loop goes on, so the remaining devices still receive their
                // captures.
                if (m_stop)
                    log.Check();
            }
        }
        // Segments without a machine count too, because their bits also occupy the chain.
        offset += segment.length;
        ++position;
    }
}

// Describe reads the machine's current position, so this must run before the machine advances.
void BsJtagExporter::ReportMismatch(BsStateMachine& machine, int position)
{
    BsMessageLog& log = BsMessageLog::Instance();
    const int code = bscode::kUnmatchedCapture;
    log.Add(code, "unmatched capture");
    BsFailureContext context;
    machine.Describe(&context);
    log.Add(code, "device number = " + std::to_string(position));
    log.Add(code, "action = " + context.action);
    log.Add(code, "procedure = " + context.procedure);
    log.Add(code, "flow = " + context.flow);
    if (!context.data.empty())
        log.Add(code, "data = " + context.data);
    log.Add(code, "block = " + context.block);
    log.Add(code, "repeat = " + std::to_string(context.repeat));
    log.Add(code, "at line " + std::to_string(context.line) + " in BSDL file");
    log.Add(code, "expected = " + context.expected);
    log.Add(code, "captured = " + context.captured);
}
