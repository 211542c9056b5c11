#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ieee1532/BsFiniteStateMachine.h"
#include "ieee1532/BsState.h"
#include "ieee1532/BsStateMachine.h"

// One chain position: its device machine and the states the chain has not
// consumed yet.
struct BsChainElement {
    BsFiniteStateMachine* machine = nullptr; // owned by the scheduler
    uint16_t position = 0;
    uint8_t selected = 1;
    uint8_t finished = 0;
    uint8_t parked = 0;
    std::unique_ptr<BsDeviceState> current;
    std::unique_ptr<BsDeviceState> parkedState;

    void SetCurrent(std::unique_ptr<BsDeviceState> state) { current = std::move(state); }
    void Park();
    void Unpark();
    // The element's state for the next chain step, advancing its machine when
    // the last one was consumed.
    BsDeviceState& Fetch();
};

// Composes the device states of one chain step into one chain state.
class BsStateBuilder {
public:
    virtual ~BsStateBuilder() = default;
    void Reset();
    std::unique_ptr<BsState> Build();
    // Null when the state was consumed; the state itself back when it is of
    // another kind (the element keeps it for a later step).
    std::unique_ptr<BsDeviceState> Add(std::unique_ptr<BsDeviceState> state, BsChainElement& element);
    virtual void AddBypass(BsFiniteStateMachine& machine) = 0;

protected:
    virtual void ResetKind() = 0;
    virtual std::unique_ptr<BsState> BuildKind() = 0;
    virtual void AddKind(const BsDeviceState& state, BsChainElement& element) = 0;

private:
    std::string m_comment;
};

class BsScheduleStrategy {
public:
    virtual ~BsScheduleStrategy() = default;
    virtual TypeOfState ChooseType() = 0;
    virtual void Restart() = 0;
    virtual void Advance() = 0;
    virtual void Start() = 0;

    // The selected elements take part; BsErrorNotAnyMore when none is.
    void Attach(std::vector<BsChainElement>& elements);
    // The elements are gone: nobody takes part any more.
    void Detach() { m_participants.clear(); }
    const std::vector<BsChainElement*>& Participants() const { return m_participants; }
    bool IsBound() const { return m_bound != 0; }

protected:
    // Finished participants leave the run.
    void RemoveFinished(size_t* iterator);

    std::vector<BsChainElement*> m_participants;
    uint8_t m_bound = 0;
};

// All selected devices advance together, each chain step taking the lowest
// priority present.
class BsConcurrentStrategy : public BsScheduleStrategy {
public:
    TypeOfState ChooseType() override;
    void Restart() override { m_iterator = 0; }
    void Advance() override;
    void Start() override {}

private:
    size_t m_iterator = 0;
};

// One device after the other runs its whole action; the others bypass.
class BsSequentialStrategy : public BsScheduleStrategy {
public:
    TypeOfState ChooseType() override;
    void Restart() override {}
    void Advance() override;
    void Start() override {}
};

// The strategy of a chain that was never bound.
class BsNullStrategy : public BsScheduleStrategy {
public:
    TypeOfState ChooseType() override;
    void Restart() override;
    void Advance() override;
    void Start() override {}
    static BsNullStrategy& Instance();
};

// The state machine of the whole chain.
class BsFsmDaisyChain : public BsStateMachine {
public:
    BsFsmDaisyChain();
    ~BsFsmDaisyChain() override;

    void AddMachine(BsFiniteStateMachine* machine);
    // Negative positions count from the end; BsErrorNotFound outside the
    // chain, BsErrorNoContext while bound.
    BsFiniteStateMachine& Machine(int position);
    // The read-only form, also after a run.
    BsFiniteStateMachine& Machine(int position) const;
    void SetSelected(int position, bool selected);
    void SetOption(int, bool) {}
    void SetPreload(int position, int length, const std::string& hex) { Machine(position).SetPreload(length, hex); }
    void SetUsercode(int position, int length, const std::string& bits) { Machine(position).SetUsercode(length, bits); }
    void SetProcedureOption(int position, int procedure, int option)
    {
        Machine(position).SetProcedureOption(procedure, option);
    }
    void SetProcedureMode(int position, int procedure, int mode) { SetProcedureOption(position, procedure, mode); }

    void Bind(BsScheduleStrategy& strategy);
    void Next() override;
    std::unique_ptr<BsState> CurrentState() override;
    BsStateBuilder& GetStateBuilder(int kind);
    void Clear();

    bool IsBound() const { return m_bound != 0; }
    int Size() const { return static_cast<int>(m_elements.size()); }
    const BsChainElement& Element(int i) const { return m_elements[static_cast<size_t>(i)]; }

private:
    BsChainElement& ElementAt(int position) const;

    uint8_t m_bound = 0;
    mutable std::vector<BsChainElement> m_elements;
    BsScheduleStrategy* m_strategy;
    uint8_t m_advancing = 0;
    std::unique_ptr<BsStateBuilder> m_builders[5];
};
