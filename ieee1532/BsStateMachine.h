#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "ieee1532/BsBitString.h"
#include "ieee1532/BsState.h"

class BsIscData;

// Where a machine stands, for the report of an unmatched capture.
struct BsFailureContext {
    std::string action, procedure, flow, block, data;
    int32_t line = 0;
    int32_t repeat = 0;
    std::string expected; // hexadecimal
    std::string captured; // hexadecimal
};

// What every machine of the unit answers: advance, take its part of a
// capture, describe where it stands, and make the state of its position.
class BsStateMachine {
public:
    virtual ~BsStateMachine() = default;
    // BsErrorNotAnyMore when there is no further position.
    virtual void Next() = 0;
    virtual bool Capture(const BsBitString&) { return true; }
    virtual void Describe(BsFailureContext*) {}
    // A new state for the current position; the caller owns it.
    virtual std::unique_ptr<BsState> CurrentState() = 0;

    std::pair<bool, std::unique_ptr<BsState>> GetCurrentState()
    {
        std::unique_ptr<BsState> s = CurrentState();
        const bool made = s != nullptr;
        return {made, std::move(s)};
    }
};

template <typename T>
class BsElementList;
class BsIscDataRow;

// The rows of one block of a data item of a device's ISC data, fed to the
// device machine's data operands one at a time.
class BsFsmDataSequence : public BsStateMachine {
public:
    explicit BsFsmDataSequence(const BsIscData& data) : m_data(data) {}

    // Block code 0 INITIALIZE, 1 REPEAT, 2 TERMINATE; BsErrorNotFound for an
    // absent item or another code.
    void Select(const std::string& dataName, int width, int blockCode);
    bool IsMarked(const std::string& dataName) const;
    void SetWidth(int width) { m_width = width; }

    void Next() override;
    // An UPDATE state with the current row at the set width.
    std::unique_ptr<BsState> CurrentState() override;

private:
    const BsIscData& m_data;
    uint8_t m_marked = 0;
    const BsElementList<BsIscDataRow>* m_section = nullptr;
    int m_position = 0;
    int m_width = 0;
};
