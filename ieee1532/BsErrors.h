#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// The programming unit's failures. Each kind is its own class so that a
// caller catches the one it can handle (an absent item, the end of a
// sequence, an unreadable file) and lets the others pass. BsErrorList carries
// the messages the log collected up to the failure: the normal way a
// user-visible error leaves the unit.

class BsErrorNotFound : public std::runtime_error {
public:
    BsErrorNotFound() : std::runtime_error("NOT FOUND") {}
};

class BsErrorNotAnyMore : public std::runtime_error {
public:
    BsErrorNotAnyMore() : std::runtime_error("NO MORE DATA") {}
};

class BsErrorBadParameter : public std::runtime_error {
public:
    BsErrorBadParameter() : std::runtime_error("BAD PARAMETER") {}
};

class BsErrorNoContext : public std::runtime_error {
public:
    BsErrorNoContext() : std::runtime_error("NO CONTEXT") {}
};

class BsErrorInternal : public std::runtime_error {
public:
    explicit BsErrorInternal(const std::string& text) : std::runtime_error(text) {}
};

class BsErrorTypeMismatch : public std::runtime_error {
public:
    BsErrorTypeMismatch() : std::runtime_error("TYPE MISMATCH") {}
};

class BsErrorFileAccess : public std::runtime_error {
public:
    BsErrorFileAccess() : std::runtime_error("FILE NOT ACCESSIBLE") {}
};

class BsErrorNotSupported : public std::runtime_error {
public:
    BsErrorNotSupported() : std::runtime_error("FUNCTION NOT SUPPORTED") {}
};

// Message codes fix the level: 1 to 0x3FFF errors, above 0x4000 warnings,
// anything else information.
namespace bscode {
constexpr int kInfo = 0;
constexpr int kGeneral = 0x1002;    // 4098
constexpr int kFileAccess = 0x1003; // 4099
constexpr int kSyntax = 0x1004;     // 4100
constexpr int kBadDate = 4103;
constexpr int kBadHex = 4104;
constexpr int kTransmissionCrc = 4105;
constexpr int kUnmatchedQuote = 4106;
constexpr int kIllegalChar = 4107;
constexpr int kJumpIdle = 0x3001;
constexpr int kShiftInstruction = 0x3002;
constexpr int kShiftData = 0x3003;
constexpr int kShiftCapture = 0x3004;
constexpr int kUnmatchedCapture = 0x3005;
constexpr int kNotEnoughData = 16390;   // 0x4006
constexpr int kDataCrcMismatch = 16392; // 0x4008
constexpr int kNoIscExtension = 16393;  // 0x4009
constexpr int kBypassOnly = 16394;      // 0x400A

inline bool IsError(int code)
{
    return code >= 1 && code <= 0x3FFF;
}
inline bool IsWarning(int code)
{
    return code > 0x4000;
}
} // namespace bscode

// One logged message: its code, the composed text (context name, line part,
// message) and the source line (0 for none).
struct BsMessage {
    int code = 0;
    std::string text;
    int line = 0;

    // The level word, ": " and the text.
    std::string Format() const;
};

// The messages of the log as one collection, with the flags the log had.
struct BsMessageCollection {
    std::vector<BsMessage> messages;
    bool errorSeen = false;
    bool warningSeen = false;
};

// The collected messages of a failed step ("COMPILING ERROR").
class BsErrorList : public std::runtime_error {
public:
    explicit BsErrorList(BsMessageCollection messages)
        : std::runtime_error("COMPILING ERROR"), m_messages(std::move(messages))
    {
    }

    const BsMessageCollection& Messages() const { return m_messages; }
    int Count() const { return static_cast<int>(m_messages.messages.size()); }

private:
    BsMessageCollection m_messages;
};
