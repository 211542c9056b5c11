#pragma once

// The records a vector script's declarations create: signals, buses,
// functions, data buffers and integer variables, and the counter that a
// bus can be bound to.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vecscript {

enum eSignalDirection : int {
    kDirIn = 0,
    kDirOut = 1,
    kDirInout = 2,
    kDirUnspecified = 3,
    kDirBuffer = 4,
};

// Signal values.
enum eSignalValue : int {
    kValNone = 0,
    kValHigh = 1,
    kValLow = 2,
    kValZ = 3,
    kValX = 4,
    kValExpectHigh = 5, // vHIGH
    kValExpectLow = 6,  // vLOW
};

// The declaration block being read; the numbers are the keywords' places in
// the declaration keyword table.
enum eScriptBlock : int {
    kBlockNone = -1,
    kBlockData = 1,
    kBlockProtocol = 2,
    kBlockClock = 3,
    kBlockSignalDecl = 6,
    kBlockSignal = 7,
    kBlockBusDecl = 9,
    kBlockDevicePadding = 10,
    kBlockFunction = 12,
    kBlockBitstream = 14,
    kBlockOperation = 16,
};

struct ScriptSignal {
    std::string name;
    int direction = kDirUnspecified;
    int value = kValZ;
    int index = -1; // pin number, boundary cell, or place in the signal list
    bool read = false;
};

class CounterComponent;

struct ScriptBus {
    std::string name;
    int direction = kDirUnspecified;
    std::vector<ScriptSignal*> members; // the first is the most significant bit
    CounterComponent* counter = nullptr;

    ScriptSignal* GetMember(size_t index) const { return index < members.size() ? members[index] : nullptr; }
};

struct ScriptFunction {
    std::string name;
    std::string body; // each statement followed by "; "
    bool built = false;
    std::vector<uint8_t> cableBuffer; // recorded by Build for a USB cable
    bool hasCableBuffer = false;
};

struct ScriptDataRow {
    std::vector<uint8_t> bytes; // byte 0 holds the most significant bits
    int bits = 0;
    size_t readPosition = 0; // counts down from the end
    int skip = 0;            // leading bytes a read command passes over
};

struct ScriptDataBuffer {
    std::string name;
    std::deque<ScriptDataRow> rows;
    size_t cursor = 0;
    int width = 0; // bits; 0 until the first row
    uint8_t fill = 0;

    ScriptDataRow* Current() { return cursor < rows.size() ? &rows[cursor] : nullptr; }
};

struct ScriptIntVar {
    std::string name;
    int32_t value = 0;
    std::string text;
    int type = 1;
};

// A component bound to a bus: the counter drives the bus with a binary
// count, one step at a time.
class Component {
public:
    virtual ~Component() = default;
    virtual void Reset() = 0;
    virtual void Step() = 0;

    std::string instanceName;
    std::string typeName;
};

class CounterComponent final : public Component {
public:
    void Reset() override { count = start; }
    void Step() override;

    int start = 0;
    int count = 0;
    ScriptSignal* control = nullptr;
    ScriptBus* bus = nullptr;
    int lastControl = 0;
};

} // namespace vecscript
