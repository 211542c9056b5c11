// CInterface's older in-system-programming protocol: MODE (the TMS pin),
// SDI (TDI), SCLK (TCK) and SDO (TDO); its bit and state operations, the
// store of sampled SDO bits, and the composer that sends a USB cable the
// gathered bits in one shift.

#include <new>

#include "cable/CInterface.h"
#include "cable/Engine.h"

namespace {

cablelink::Engine& E()
{
    return cablelink::Current();
}

bool UsbOpen()
{
    return E().UsbOpen();
}

} // namespace

void CInterface::Clocks(int n)
{
    for (int i = 0; i < n; ++i)
        fnTClock();
}

void CInterface::sclock()
{
    fnTClock();
}

void CInterface::jsclock()
{
    qor_setpin(kPinTms, 1);
    fnTClock();
    qor_setpin(kPinTms, 0);
}

void CInterface::zero()
{
    if (UsbOpen()) {
        qor_compose(false);
        return;
    }
    qor_setpin(kPinTdi, 0);
    fnTClock();
}

void CInterface::one()
{
    if (UsbOpen()) {
        qor_compose(true);
        return;
    }
    qor_setpin(kPinTdi, 1);
    fnTClock();
    qor_setpin(kPinTdi, 0);
}

void CInterface::jzero()
{
    if (UsbOpen()) {
        qor_compose(false);
        return;
    }
    qor_setpin(kPinTdi, 0);
    qor_setpin(kPinTms, 1);
    fnTClock();
    qor_setpin(kPinTms, 0);
}

void CInterface::jone()
{
    if (UsbOpen()) {
        qor_compose(true);
        return;
    }
    qor_setpin(kPinTdi, 1);
    qor_setpin(kPinTms, 1);
    fnTClock();
    qor_setpin(kPinTdi, 0);
    qor_setpin(kPinTms, 0);
}

void CInterface::move_to_id_state(bool flag, int)
{
    qor_setpin(kPinTck, 0);
    qor_setpin(kPinTdi, 0);
    qor_setpin(kPinTms, 0);
    pulse_width(2);
    qor_setpin(kPinTms, 1);
    pulse_width(2);
    qor_setpin(kPinTck, 1);
    qor_setpin(kPinTck, 0);
    Clocks(6);
    qor_setpin(kPinTms, 0);
    pulse_width(2);
    if (flag)
        fnTClock();
    pulse_width(1);
    m_protocolState = 0;
}

void CInterface::move_to_reset_state()
{
    qor_setpin(kPinTdi, 0);
    qor_setpin(kPinTck, 0);
    qor_setpin(kPinTms, 0);
    qor_setpin(kPinTms, 1);
    qor_setpin(kPinTck, 1);
    qor_setpin(kPinTck, 0);
    Clocks(6);
    qor_setpin(kPinTms, 0);
    m_protocolState = -1;
}

// Clocks with MODE high, then one or two plain clocks.
void CInterface::ModeClocks(int n)
{
    qor_setpin(kPinTck, 0);
    qor_setpin(kPinTms, 0);
    qor_setpin(kPinTdi, 0);
    if (n <= 0)
        return;
    for (int i = 0; i < n; ++i) {
        qor_setpin(kPinTms, 1);
        fnTClock();
    }
    qor_setpin(kPinTms, 0);
    fnTClock();
    if (n >= 2)
        fnTClock();
}

void CInterface::execute(bool flag)
{
    if (flag) {
        switch (m_protocolState) {
        case -1:
            ModeClocks(1);
            m_protocolState = 0;
            break;
        case 0:
            ModeClocks(2);
            m_protocolState = 1;
            break;
        case 1:
            ModeClocks(2);
            m_protocolState = 2;
            break;
        case 2:
            ModeClocks(3);
            m_protocolState = 1;
            break;
        default: ModeClocks(0); break;
        }
    } else {
        qor_setpin(kPinTms, 1);
        qor_setpin(kPinTdi, 1);
        fnTClock();
        qor_setpin(kPinTdi, 0);
        qor_setpin(kPinTms, 0);
        ++m_protocolState;
    }
    if (m_protocolState > 2)
        m_protocolState = 1;
}

void CInterface::verify_bscan_id(bool flag)
{
    one();
    zero();
    one();
    zero();
    if (flag)
        jone();
    else
        one();
}

void CInterface::asic_flowthru(int count, bool flag)
{
    for (int i = 0; i < count - 1; ++i)
        one();
    if (flag)
        jone();
    else
        one();
}

void CInterface::init(bool flag, int count)
{
    asic_flowthru(count, flag);
}

// The store grows with the samples; a sample that no memory can hold is
// left out.
void CInterface::StoreSample(unsigned char level)
{
    if (m_readBackCount == 0)
        m_readBack.clear();
    try {
        if (static_cast<size_t>(m_readBackCount) >= m_readBack.size())
            m_readBack.resize(static_cast<size_t>(m_readBackCount) + 1, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    m_readBack[static_cast<size_t>(m_readBackCount)] = level ? 1 : 0;
    ++m_readBackCount;
}

void CInterface::qor_SDO()
{
    if (UsbOpen())
        return; // the pump brings the samples
    if (boolIsNT_System()) {
        // The sample travels with the driver queue; ReadBuff fetches it.
        m_readBackCount = 0;
        GetTDO();
        return;
    }
    StoreSample(GetTDO());
}

unsigned char CInterface::ReadBuff(int index)
{
    if (!UsbOpen() && boolIsNT_System())
        return read_buff(index);
    if (index < 0 || static_cast<size_t>(index) >= m_readBack.size())
        return 0;
    return m_readBack[static_cast<size_t>(index)];
}

void CInterface::qor_read(bool bit)
{
    StoreSample(bit ? 1 : 0);
}

void CInterface::qor_compose(bool bit)
{
    try {
        if (m_composedBits == 0)
            m_composed.clear();
        if (m_composedBits % 8 == 0)
            m_composed.push_back(0);
    } catch (const std::bad_alloc&) {
        return;
    }
    m_bitPosition = 7 - m_composedBits % 8;
    if (bit)
        m_composed[static_cast<size_t>(m_composedBits / 8)] |= static_cast<uint8_t>(1u << m_bitPosition);
    ++m_composedBits;
}

int CInterface::pump(int mode, unsigned char, int readback, int exitFlag)
{
    if (!UsbOpen() || m_composedBits == 0)
        return 1;
    std::vector<uint8_t> receive;
    try {
        receive.assign(m_composed.size(), 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // The composer packs from bit 7 down; the pump turns each byte round for
    // the cable, and in mode 2 turns the captured bytes back.
    if (fnUSBPumpData(m_composed.data(), receive.data(), m_composedBits, exitFlag, mode) < 0)
        return -1;
    if (readback || mode) {
        m_readBackCount = 0;
        for (uint8_t b : receive)
            for (int bit = 0; bit < 8; ++bit)
                qor_read((b >> bit) & 1);
    }
    m_composedBits = 0;
    return 0;
}
