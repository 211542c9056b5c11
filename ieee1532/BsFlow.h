#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/BObject.h"
#include "ieee1532/BsBitString.h"

// The IEEE 1532 programming algorithm of a device as its ISC_FLOW,
// ISC_PROCEDURE and ISC_ACTION attributes declare it, and the flattened
// action steps that a device's state machine walks.

class BsActionStep;
class BsFsmDataSequence;
class BsIscData;
class BsIscDataBlock;

// A variable of a flow, shared by every field value of the flow that names it.
class BsVariable : public BObject {
public:
    BsVariable(std::string name, int32_t width) : name(std::move(name)), width(width) {}
    std::string name;
    int32_t width;
    std::string value; // hexadecimal; empty until assigned
};

// Operators of a field value.
enum BsFieldOperator : int32_t {
    kOpNone = 0,
    kOpInput = 1, // "?": the next row of the ISC data file
    kOpOutput = 2,
    kOpInputOutput = 3, // "?!"
    kOpAdd = 4,
    kOpSubtract = 5,
    kOpComplement = 6,
    kOpShiftRight = 7, // ">>", toward bit 0
    kOpShiftLeft = 8,  // "<<"
};

// The operand of an update or capture field.
struct BsFieldValue {
    std::string literal; // hexadecimal constant; empty: none
    int32_t op = kOpNone;
    int32_t operand = 0;
    BsVariable* variable = nullptr; // of the same flow, not owned
    BsBitString bitsRead;           // the bits last read from the data file

    bool IsEmpty() const { return literal.empty() && variable == nullptr && op == kOpNone && operand == 0; }
    // 1 literal, 2 input, 3 input and output, 4 use of a variable, 5 literal
    // assigned to it, 6 input assigned to it, 7 input-output assigned, 8
    // operator applied to it, 0 none.
    int GetClass() const;

    // The value at `width`, reading data and updating the variable as the
    // class says.
    BsBitString Evaluate(const BsActionStep& step, int width, uint8_t& selectPending, BsFsmDataSequence* data);
    // The current value at `width`, reading and changing nothing.
    BsBitString Render(int width) const;
};

// The wait of an activity: a clock port and count and a minimum time.
struct BsWaitSpec {
    std::string clockPort; // empty: none named
    int32_t clockIndex = -1;
    int32_t count = 0;
    double seconds = -1.0; // -1: none
};

struct BsUpdateField {
    int32_t width = 0;
    BsFieldValue value;
};

struct BsCaptureField {
    int32_t width = 0;
    int32_t expectedMode = 0; // 2: the captured bits go to the output data
    BsFieldValue expected;
    int32_t maskMode = 0; // 2: the masked captured bits go to the output data
    BsFieldValue mask;
    BsCrc32Register* crcLink = nullptr; // the flow's data CRC, when this field feeds it
};

// One instruction of a flow block with its update fields, wait and captures.
class BsActivity : public BObject {
public:
    // Source lines: the activity, its last element, the activity again, the
    // instruction, the update fields (first, last), the wait (first, last),
    // the capture fields (first, last).
    int32_t lines[10] = {};
    std::string instruction;
    std::string opcode; // the instruction's first opcode; empty: none
    int32_t updateWidth = 0;
    std::vector<BsUpdateField> updates;
    BsWaitSpec wait;
    BsWaitSpec wait2;
    int32_t captureWidth = 0;
    std::vector<BsCaptureField> captures;

    bool ProducesOutput() const;
    bool HasCrcCapture() const;
};

class BsFlowBlock {
public:
    explicit BsFlowBlock(int32_t kind = 0) : kind(kind) {}
    BsFlowBlock(const BsFlowBlock& other);
    BsFlowBlock& operator=(const BsFlowBlock&) = delete;

    int32_t kind; // 0 INITIALIZE, 1 REPEAT, 2 TERMINATE
    int32_t effectiveCount = -1;
    int32_t declaredCount = -1; // -1: the flow has no such block
    std::vector<std::unique_ptr<BsActivity>> activities;

    const char* GetName() const;
    int CountDataInputs() const;
    bool ProducesOutput() const;
};

class BsFlow : public BObject {
public:
    BsFlow(std::string name, std::string dataName, int32_t unprocessed, int32_t exitOnError);
    // Deep copy; variables and CRC links point into the copy.
    BsFlow(const BsFlow& other);
    BsFlow& operator=(const BsFlow&) = delete;

    std::string name;
    std::string dataName; // empty: none
    int32_t unprocessed;  // the pause mark
    int32_t exitOnError;
    std::vector<std::unique_ptr<BsVariable>> variables;
    BsFlowBlock blocks[3]{BsFlowBlock(0), BsFlowBlock(1), BsFlowBlock(2)};
    uint8_t crcFlag = 0;
    BsCrc32Register dataCrc;

    BsVariable* FindVariable(const std::string& variable) const;
};

class BsFlowRef : public BObject {
public:
    std::string flow;
    std::string dataName;
    int32_t unprocessed = 0;
    int32_t exitOnError = 0;
};

class BsProcedure : public BObject {
public:
    std::string name;
    std::string dataName;
    std::vector<BsFlowRef> flows;
};

// Procedure options: declared 0 none, 1 recommended, 2 optional; chosen
// also 3 on, 4 off.
class BsProcRef : public BObject {
public:
    std::string name;
    std::string dataName;
    uint8_t proprietary = 0;
    uint8_t declaredOption = 0;
    uint8_t chosenOption = 0;

    bool IsRecommended() const { return declaredOption == 1; }
    bool IsOptional() const { return declaredOption == 2; }
    bool IsProprietary() const { return proprietary != 0; }
};

// One activity of an action in execution order, with its scheduling priority.
class BsActionStep : public BObject {
public:
    BsProcedure* procedure = nullptr;
    BsFlow* flow = nullptr;
    BsFlowBlock* block = nullptr;
    BsActivity* activity = nullptr;
    uint8_t procedureProprietary = 0;
    uint8_t actionProprietary = 0;
    uint8_t done = 0;
    uint8_t firstOfProcedure = 0;
    uint8_t firstOfBlock = 0;
    uint8_t firstOfFlow = 0;
    int32_t priority = 0;

    bool BuildUpdateData(BsBitString& update, uint8_t& selectPending, BsFsmDataSequence* data) const;
    bool BuildCaptureData(BsBitString& expected, BsBitString& mask, BsBitString& outSelect, BsBitString& outMask,
                          BsBitString& crcSelect, BsBitString& crcMask, uint8_t& selectPending,
                          BsFsmDataSequence* data) const;
    void WriteUpdateOutputs(BsIscData* output, BsIscDataBlock* item) const;
    bool ProcessCapture(const BsBitString& captured, BsIscData* output, BsIscDataBlock* item) const;
    void AppendOutputRow(BsIscDataBlock* item, const BsBitString& bits) const;
};

class BsAction : public BObject {
public:
    BsAction() = default;
    // Copies name, data name, flag and references; not the steps.
    BsAction(const BsAction& other);
    BsAction& operator=(const BsAction&) = delete;

    std::string name;
    std::string dataName;
    uint8_t proprietary = 0;
    std::vector<BsProcRef> procedures;
    std::vector<std::unique_ptr<BsActionStep>> steps;

    bool IsProprietary() const { return proprietary != 0; }
};

// The cable bits of a register value and back (the stream's first byte read
// holds bits 0 to 7).
class jtagShiftBitStream;
BsBitString BsBitStringFromStream(jtagShiftBitStream& stream);
std::unique_ptr<jtagShiftBitStream> BsStreamFromBitString(const BsBitString& bits);
