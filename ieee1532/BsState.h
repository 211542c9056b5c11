#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ieee1532/BsBitString.h"

// The kinds of programming state; the numbers cross into the exporters.
enum TypeOfState : int32_t {
    INIT = 0,        // bring the chain into its starting condition
    INSTRUCTION = 1, // shift an instruction
    UPDATE = 2,      // shift data, nothing compared
    WAIT = 3,        // Run-Test/Idle for a number of TCK cycles and a time
    CAPTURE = 4,     // shift data and compare the captured bits
};

struct BsWaitTime {
    int32_t tck = 0;
    double seconds = 0.0;
};

class BsStateMachine;

// The bits one chain position contributes to a capture; the machine gets
// its part of the captured bits back (none for a position that sat out).
struct BsCaptureSegment {
    BsStateMachine* machine = nullptr;
    uint16_t length = 0;
};

// One unit of boundary-scan work. The kind decides which fields carry
// meaning; every kind-specific accessor checks the kind and throws
// BsErrorTypeMismatch for another one.
class BsState {
public:
    BsState() : m_kind(INIT) {}
    // An INSTRUCTION state when `instruction`, else an UPDATE state.
    BsState(const BsBitString& bits, bool instruction) : m_kind(instruction ? INSTRUCTION : UPDATE), m_bits(bits) {}
    BsState(int32_t tck, double seconds);
    explicit BsState(const BsWaitTime& wait) : BsState(wait.tck, wait.seconds) {}
    BsState(const BsBitString& expected, const BsBitString& mask) : m_kind(CAPTURE), m_bits(expected), m_mask(mask) {}
    virtual ~BsState() = default;

    TypeOfState GetType() const { return m_kind; }
    const BsBitString& GetInstructionBits() const;
    const BsBitString& GetUpdateBits() const;
    const BsBitString& GetExpected() const;
    const BsBitString& GetMask() const;
    std::pair<const BsBitString&, const BsBitString&> GetOutputPair() const;
    std::pair<const BsBitString&, const BsBitString&> GetCrcPair() const;
    const BsWaitTime& GetWait() const;
    void SetOutputPair(const BsBitString& select, const BsBitString& mask);
    void SetCrcPair(const BsBitString& select, const BsBitString& mask);

    const std::string& GetComment() const { return m_comment; }
    void SetComment(const std::string& comment) { m_comment = comment; }
    std::vector<BsCaptureSegment>& Segments() { return m_segments; }
    const std::vector<BsCaptureSegment>& Segments() const { return m_segments; }

    // For tests and exporters of a kind the unit does not make.
    void SetTypeForTest(TypeOfState kind) { m_kind = kind; }

private:
    void Require(TypeOfState kind) const;

    TypeOfState m_kind;
    BsBitString m_bits;
    BsBitString m_mask;
    BsBitString m_outSelect, m_outMask;
    BsBitString m_crcSelect, m_crcMask;
    BsWaitTime m_wait;
    std::string m_comment;
    std::vector<BsCaptureSegment> m_segments;
};

// A device's state and its scheduling priority (10 unless set; 0 marks an
// exclusive state).
class BsDeviceState : public BsState {
public:
    using BsState::BsState;

    int32_t GetPriority() const { return m_priority; }
    void SetPriority(int32_t priority) { m_priority = priority; }

private:
    int32_t m_priority = 10;
};
