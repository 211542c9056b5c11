#pragma once

// What a TKE play drives: the cable that CableLink has chosen, or a tester
// vector file written through the SVF player's vector port. The player
// decides what to do; a sink only moves, shifts, clocks and waits.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "cable/CableLink.h"

namespace tkprocessor {

using SinkBytes = std::vector<unsigned char>;

// Which register a header or trailer belongs to.
enum class Padding { kHir, kTir, kHdr, kTdr };

// Pins a stream drives.
enum class StreamPin { kQoren, kTms, kTck, kTdi, kTrst, kTdo, kCableEnable };

class PlaySink {
public:
    virtual ~PlaySink() = default;
    // A scan of `bits` bits, values in TKE order (byte 0 first, its bit 7
    // the first shifted); tdo and mask may be null. The cable engine's
    // result (kCableFailed for a failed compare).
    virtual int Shift(bool dr, bool byteMode, std::uint32_t bits, const SinkBytes& tdi, const SinkBytes* tdo,
                      const SinkBytes* mask) = 0;
    virtual eStates State() = 0;
    virtual void JumpState(eStates state) = 0;
    virtual void Clocks(int count) = 0;
    virtual void WaitUs(std::uint64_t us) = 0;
    virtual void SetPin(StreamPin pin, bool high) = 0;
    virtual void SetEnd(bool dr, eStates state) = 0;
    // value in TKE order; null: the register's default bits.
    virtual void SetPadding(Padding which, std::uint32_t bits, const SinkBytes* value) = 0;
    virtual void SetFrequency(float kHz) = 0;
    // A polling scan's tries; done reports how many a scan took.
    virtual void PollBatch(int tries) = 0;
    virtual void PollDone(int tries, int total) = 0;
    virtual int Ceo() = 0;
    // False where TDO is not read back: the file's reader compares it.
    virtual bool Compares() const = 0;
};

// Drives the cable through CableLink.
std::unique_ptr<PlaySink> MakeCableSink();

// Writes the play as tester vectors into out (borrowed): every pin change,
// clock and scan bit through the vector port, every wait as long as the
// stream asks; on a chain of the older in-system-programming protocol, its
// three states and scans.
std::unique_ptr<PlaySink> MakeVectorSink(std::FILE* out, bool olderProtocol);

} // namespace tkprocessor
