#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ieee1532/BsBitString.h"
#include "ieee1532/BsDevice.h"
#include "ieee1532/BsStateMachine.h"

class BsIscData;
class BsIscDataBlock;

// The programming state machine of one device: it walks the selected
// action's steps, one activity after the other, through the phases
// instruction, update, wait and capture, and makes the device state of each
// position. It works on its own deep copy of the device model.
class BsFiniteStateMachine : public BsStateMachine {
public:
    // A pause point (reason 2: data marked unprocessed); the run resumes by
    // advancing again.
    struct Trap {
        int32_t line = 0;
        int32_t reason = 2;
        uint16_t position = 0;
    };

    BsFiniteStateMachine(const BsDevice& model, const BsIscData* data);
    ~BsFiniteStateMachine() override;

    // BsErrorBadParameter for an index outside the action list.
    void SelectAction(int index);
    void SetBypassData(const std::string& bits) { m_bypassData = bits; }
    void SetPreload(int length, const std::string& hex);
    void SetUsercode(int length, const std::string& bits);
    void SetProcedureOption(int position, int option);
    // Prepares a run of the selected action; BsErrorNotAnyMore when there is
    // no action or it has no step.
    void Reset();

    void Next() override;
    std::unique_ptr<BsState> CurrentState() override;
    bool Capture(const BsBitString& bits) override;
    void Describe(BsFailureContext* context) override;

    // After the chain took this machine's INSTRUCTION state.
    void TrackEnable();
    // What the device shifts while it sits a step out.
    BsBitString BypassInstructionBits();
    BsBitString BypassUpdateBits() const;
    BsBitString BypassCaptureBits() const;

    int32_t Line() const;
    // The output data (creation date stamped), or null when none was written.
    BsIscData* GetOutputData();
    const std::string& GetEntityName() const { return m_model->GetEntityName(); }
    // Compares the flows' data CRCs with the data file (mismatches are logged
    // as warnings) and returns the calculated one; BsErrorNotFound when none.
    uint32_t CheckDataCrc();
    bool DataCrcMismatched() const { return m_crcMismatch; }

    const BsDevice& Model() const { return *m_model; }
    int32_t StepIndex() const { return m_step; }
    int32_t Phase() const { return m_phase; }
    int32_t Repeat() const { return m_repeat; }
    bool IscMode() const { return m_iscMode != 0; }

private:
    BsActionStep& CurrentStep() const { return *m_action->steps[static_cast<size_t>(m_step)]; }
    void AdvanceStep();
    void BackToBlockStart();
    void Step();
    void FindOutputItem();
    int RegisterLength(const std::string& instruction, bool assumed) const;

    std::unique_ptr<BsDevice> m_model;
    const BsIscData* m_data = nullptr;
    std::unique_ptr<BsFsmDataSequence> m_sequence;
    std::unique_ptr<BsIscData> m_output;
    BsIscDataBlock* m_outputItem = nullptr;
    uint8_t m_selectPending = 0;
    uint8_t m_trapPending = 0;
    std::string m_bypassData;
    int32_t m_step = -1;
    int32_t m_phase = -1;
    int32_t m_repeat = 1;
    BsAction* m_action = nullptr;
    int32_t m_actionIndex = -1;
    int32_t m_iscMode = 0;
    BsBitString m_update;
    BsBitString m_expected, m_mask, m_outSelect, m_outMask, m_crcSelect, m_crcMask;
    std::string m_captured;
    uint8_t m_bypassInstruction = 0;
    BsBitString m_usercode, m_preload;
    uint8_t m_usercodeInstruction = 0;
    uint8_t m_sampleInstruction = 0;
    std::string m_lastInstruction; // empty: none
    bool m_crcMismatch = false;
};
