#include "ieee1532/BsDaisyChain.h"

#include <algorithm>

#include "ieee1532/BsErrors.h"

namespace {

std::unique_ptr<BsDeviceState> AsDeviceState(std::unique_ptr<BsState> state)
{
    if (auto* d = dynamic_cast<BsDeviceState*>(state.get())) {
        state.release();
        return std::unique_ptr<BsDeviceState>(d);
    }
    throw BsErrorInternal("a device machine made a state without priority");
}

// Appends a device's part to an accumulated string of a capture chain state,
// so that every non-empty string stays as long as the mask.
void ZeroFill(BsBitString& acc, const BsBitString& part, int offset, int partLength)
{
    if (acc.IsEmpty()) {
        if (!part.IsEmpty())
            acc = BsBitString(offset, '0').Append(part);
        return;
    }
    if (part.IsEmpty())
        acc.Append(BsBitString(partLength, '0'));
    else
        acc.Append(part);
}

class BsInitStateBuilder : public BsStateBuilder {
public:
    void AddBypass(BsFiniteStateMachine&) override {}

protected:
    void ResetKind() override {}
    std::unique_ptr<BsState> BuildKind() override { return std::make_unique<BsState>(); }
    void AddKind(const BsDeviceState& state, BsChainElement&) override
    {
        if (state.GetType() != INIT)
            throw BsErrorInternal("Unaligned INIT states");
    }
};

class BsShiftStateBuilder : public BsStateBuilder {
public:
    explicit BsShiftStateBuilder(bool instruction) : m_instruction(instruction) {}
    void AddBypass(BsFiniteStateMachine& machine) override
    {
        m_bits.Append(m_instruction ? machine.BypassInstructionBits() : machine.BypassUpdateBits());
    }

protected:
    void ResetKind() override { m_bits = BsBitString(); }
    std::unique_ptr<BsState> BuildKind() override { return std::make_unique<BsState>(m_bits, m_instruction); }
    void AddKind(const BsDeviceState& state, BsChainElement&) override
    {
        m_bits.Append(m_instruction ? state.GetInstructionBits() : state.GetUpdateBits());
    }

private:
    bool m_instruction;
    BsBitString m_bits;
};

class BsWaitStateBuilder : public BsStateBuilder {
public:
    void AddBypass(BsFiniteStateMachine&) override {}

protected:
    void ResetKind() override { m_wait = BsWaitTime(); }
    std::unique_ptr<BsState> BuildKind() override { return std::make_unique<BsState>(m_wait); }
    void AddKind(const BsDeviceState& state, BsChainElement&) override
    {
        const BsWaitTime& w = state.GetWait();
        m_wait.tck = std::max(m_wait.tck, w.tck);
        m_wait.seconds = std::max(m_wait.seconds, w.seconds);
    }

private:
    BsWaitTime m_wait;
};

class BsCaptureStateBuilder : public BsStateBuilder {
public:
    void AddBypass(BsFiniteStateMachine& machine) override
    {
        const BsBitString b = machine.BypassCaptureBits();
        const int offset = m_mask.Length();
        for (BsBitString* s : Strings())
            ZeroFill(*s, b, offset, b.Length());
        m_segments.push_back({nullptr, static_cast<uint16_t>(b.Length())});
    }

protected:
    void ResetKind() override
    {
        for (BsBitString* s : Strings())
            *s = BsBitString();
        m_segments.clear();
    }
    std::unique_ptr<BsState> BuildKind() override
    {
        auto s = std::make_unique<BsState>(m_expected, m_mask);
        s->SetOutputPair(m_outSelect, m_outMask);
        s->SetCrcPair(m_crcSelect, m_crcMask);
        s->Segments() = m_segments;
        return s;
    }
    void AddKind(const BsDeviceState& state, BsChainElement& element) override
    {
        const BsBitString& mask = state.GetMask(); // the kind check
        const int offset = m_mask.Length();
        const int length = mask.Length();
        ZeroFill(m_expected, state.GetExpected(), offset, length);
        ZeroFill(m_mask, mask, offset, length);
        const auto out = state.GetOutputPair();
        ZeroFill(m_outSelect, out.first, offset, length);
        ZeroFill(m_outMask, out.second, offset, length);
        const auto crc = state.GetCrcPair();
        ZeroFill(m_crcSelect, crc.first, offset, length);
        ZeroFill(m_crcMask, crc.second, offset, length);
        m_segments.push_back({element.machine, static_cast<uint16_t>(length)});
    }

private:
    std::vector<BsBitString*> Strings()
    {
        return {&m_expected, &m_mask, &m_outSelect, &m_outMask, &m_crcSelect, &m_crcMask};
    }

    BsBitString m_expected, m_mask, m_outSelect, m_outMask, m_crcSelect, m_crcMask;
    std::vector<BsCaptureSegment> m_segments;
};

} // namespace

void BsChainElement::Park()
{
    if (current)
        parkedState = std::move(current);
    parked = 1;
}

void BsChainElement::Unpark()
{
    if (parked && parkedState)
        current = std::move(parkedState);
    parked = 0;
}

BsDeviceState& BsChainElement::Fetch()
{
    if (current)
        return *current;
    if (parkedState) {
        Unpark();
        return *current;
    }
    machine->Next();
    current = AsDeviceState(machine->CurrentState());
    return *current;
}

void BsStateBuilder::Reset()
{
    m_comment.clear();
    ResetKind();
}

std::unique_ptr<BsState> BsStateBuilder::Build()
{
    std::unique_ptr<BsState> s = BuildKind();
    if (!m_comment.empty())
        s->SetComment(m_comment);
    return s;
}

std::unique_ptr<BsDeviceState> BsStateBuilder::Add(std::unique_ptr<BsDeviceState> state, BsChainElement& element)
{
    try {
        AddKind(*state, element);
    } catch (const BsErrorTypeMismatch&) {
        AddBypass(*element.machine);
        return state;
    }
    if (!state->GetComment().empty())
        m_comment += "[" + std::to_string(element.position) + ": " + state->GetComment() + "] ";
    element.machine->TrackEnable();
    return nullptr;
}

void BsScheduleStrategy::Attach(std::vector<BsChainElement>& elements)
{
    m_participants.clear();
    for (BsChainElement& e : elements)
        if (e.selected)
            m_participants.push_back(&e);
    if (m_participants.empty())
        throw BsErrorNotAnyMore();
    m_bound = 1;
    Start();
}

void BsScheduleStrategy::RemoveFinished(size_t* iterator)
{
    size_t kept = 0;
    for (size_t i = 0; i < m_participants.size(); ++i) {
        if (m_participants[i]->finished) {
            if (iterator && i < *iterator)
                --*iterator;
            continue;
        }
        m_participants[kept++] = m_participants[i];
    }
    m_participants.resize(kept);
}

TypeOfState BsConcurrentStrategy::ChooseType()
{
    int32_t min = 0;
    TypeOfState kind = INIT;
    for (BsChainElement* p : m_participants) {
        if (!p->parked && !p->current)
            p->current = AsDeviceState(p->machine->CurrentState());
        BsDeviceState* state = p->current ? p->current.get() : p->parkedState.get();
        if (!state)
            continue;
        if (state->GetPriority() == 0)
            state->SetPriority(-1 - static_cast<int32_t>(p->position)); // exclusive, never ties
        const int32_t prio = state->GetPriority();
        if (min == 0 || prio < min) {
            min = prio;
            kind = state->GetType();
        } else if (prio == min && state->GetType() != kind) {
            throw BsErrorInternal("Different types of states with the same priority");
        }
    }
    if (min == 0)
        throw BsErrorInternal("Invalid priority");
    for (BsChainElement* p : m_participants) {
        const BsDeviceState* state = p->current ? p->current.get() : p->parkedState.get();
        if (state && state->GetPriority() == min)
            p->Unpark();
        else
            p->Park();
    }
    return kind;
}

void BsConcurrentStrategy::Advance()
{
    for (; m_iterator < m_participants.size(); ++m_iterator) {
        BsChainElement* p = m_participants[m_iterator];
        try {
            p->Fetch();
        } catch (const BsErrorNotAnyMore&) {
            p->finished = 1;
        } catch (BsFiniteStateMachine::Trap& trap) {
            trap.position = p->position;
            RemoveFinished(&m_iterator);
            throw;
        }
    }
    RemoveFinished(nullptr);
    if (m_participants.empty())
        throw BsErrorNotAnyMore();
}

TypeOfState BsSequentialStrategy::ChooseType()
{
    BsChainElement* p = m_participants.front();
    p->SetCurrent(AsDeviceState(p->machine->CurrentState()));
    return p->current->GetType();
}

void BsSequentialStrategy::Advance()
{
    BsChainElement* p = m_participants.front();
    try {
        p->machine->Next();
    } catch (BsFiniteStateMachine::Trap& trap) {
        trap.position = p->position;
        throw;
    } catch (const BsErrorNotAnyMore&) {
        p->finished = 1;
        p->current.reset();
        m_participants.erase(m_participants.begin());
        if (m_participants.empty())
            throw;
        Start();
    }
}

TypeOfState BsNullStrategy::ChooseType()
{
    throw BsErrorNoContext();
}

void BsNullStrategy::Restart()
{
    throw BsErrorNoContext();
}

void BsNullStrategy::Advance()
{
    throw BsErrorNoContext();
}

BsNullStrategy& BsNullStrategy::Instance()
{
    static BsNullStrategy strategy;
    return strategy;
}

BsFsmDaisyChain::BsFsmDaisyChain() : m_strategy(&BsNullStrategy::Instance())
{
    m_builders[INIT] = std::make_unique<BsInitStateBuilder>();
    m_builders[INSTRUCTION] = std::make_unique<BsShiftStateBuilder>(true);
    m_builders[UPDATE] = std::make_unique<BsShiftStateBuilder>(false);
    m_builders[WAIT] = std::make_unique<BsWaitStateBuilder>();
    m_builders[CAPTURE] = std::make_unique<BsCaptureStateBuilder>();
}

BsFsmDaisyChain::~BsFsmDaisyChain() = default;

void BsFsmDaisyChain::AddMachine(BsFiniteStateMachine* machine)
{
    if (m_bound)
        throw BsErrorNoContext();
    BsChainElement e;
    e.machine = machine;
    e.position = static_cast<uint16_t>(m_elements.size());
    m_elements.push_back(std::move(e));
}

BsChainElement& BsFsmDaisyChain::ElementAt(int position) const
{
    const int n = static_cast<int>(m_elements.size());
    const int i = position < 0 ? n + position : position;
    if (i < 0 || i >= n)
        throw BsErrorNotFound();
    return m_elements[static_cast<size_t>(i)];
}

BsFiniteStateMachine& BsFsmDaisyChain::Machine(int position)
{
    if (m_bound)
        throw BsErrorNoContext();
    return *ElementAt(position).machine;
}

BsFiniteStateMachine& BsFsmDaisyChain::Machine(int position) const
{
    return *ElementAt(position).machine;
}

void BsFsmDaisyChain::SetSelected(int position, bool selected)
{
    if (m_bound)
        throw BsErrorNoContext();
    ElementAt(position).selected = selected ? 1 : 0;
}

void BsFsmDaisyChain::Bind(BsScheduleStrategy& strategy)
{
    for (BsChainElement& e : m_elements) {
        e.current.reset();
        e.parkedState.reset();
        e.parked = 0;
        e.finished = 0;
        try {
            e.machine->Reset();
        } catch (const BsErrorNotAnyMore&) {
            e.selected = 0; // nothing to run
        } catch (const BsErrorNoContext&) {
            throw BsErrorInternal("action index not set before bind");
        }
    }
    m_strategy = &strategy;
    m_advancing = 0;
    strategy.Attach(m_elements);
    m_bound = 1;
}

std::unique_ptr<BsState> BsFsmDaisyChain::CurrentState()
{
    if (m_strategy->Participants().empty())
        throw BsErrorNoContext();
    const TypeOfState kind = m_strategy->ChooseType();
    BsStateBuilder& builder = GetStateBuilder(kind);
    for (BsChainElement& e : m_elements) {
        if (e.selected && !e.finished && e.current)
            e.current = builder.Add(std::move(e.current), e);
        else
            builder.AddBypass(*e.machine);
    }
    return builder.Build();
}

BsStateBuilder& BsFsmDaisyChain::GetStateBuilder(int kind)
{
    if (kind < 0 || kind > 4)
        throw BsErrorInternal("BsFsmDaisyChain::GetStateBuilder(TypeOfState) : Extra state detected");
    m_builders[kind]->Reset();
    return *m_builders[kind];
}

void BsFsmDaisyChain::Next()
{
    if (!m_strategy->IsBound())
        return;
    if (!m_advancing) {
        if (m_strategy->Participants().empty())
            throw BsErrorNoContext();
        m_strategy->Restart();
        m_advancing = 1;
    }
    try {
        m_strategy->Advance();
    } catch (const BsErrorNotAnyMore&) {
        m_bound = 0;
        m_advancing = 0;
        throw;
    }
    m_advancing = 0;
}

void BsFsmDaisyChain::Clear()
{
    // The strategy must not keep pointers to the elements that go.
    m_strategy->Detach();
    m_elements.clear();
    m_bound = 0;
    m_advancing = 0;
}
