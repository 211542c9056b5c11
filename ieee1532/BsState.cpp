#include "ieee1532/BsState.h"

#include "ieee1532/BsErrors.h"

BsState::BsState(int32_t tck, double seconds) : m_kind(WAIT)
{
    m_wait.tck = tck > 0 ? tck : 0;
    m_wait.seconds = seconds > 0.0 ? seconds : 0.0;
}

void BsState::Require(TypeOfState kind) const
{
    if (m_kind != kind)
        throw BsErrorTypeMismatch();
}

const BsBitString& BsState::GetInstructionBits() const
{
    Require(INSTRUCTION);
    return m_bits;
}

const BsBitString& BsState::GetUpdateBits() const
{
    Require(UPDATE);
    return m_bits;
}

const BsBitString& BsState::GetExpected() const
{
    Require(CAPTURE);
    return m_bits;
}

const BsBitString& BsState::GetMask() const
{
    Require(CAPTURE);
    return m_mask;
}

std::pair<const BsBitString&, const BsBitString&> BsState::GetOutputPair() const
{
    Require(CAPTURE);
    return {m_outSelect, m_outMask};
}

std::pair<const BsBitString&, const BsBitString&> BsState::GetCrcPair() const
{
    Require(CAPTURE);
    return {m_crcSelect, m_crcMask};
}

const BsWaitTime& BsState::GetWait() const
{
    Require(WAIT);
    return m_wait;
}

void BsState::SetOutputPair(const BsBitString& select, const BsBitString& mask)
{
    Require(CAPTURE);
    m_outSelect = select;
    m_outMask = mask;
}

void BsState::SetCrcPair(const BsBitString& select, const BsBitString& mask)
{
    Require(CAPTURE);
    m_crcSelect = select;
    m_crcMask = mask;
}
