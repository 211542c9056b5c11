#include "cable/CpuCable.h"

#include "cable/CpuCableFront.h"

namespace cablelink {

CpuCable::CpuCable(CpuCableFront* front) : ParallelCable(kBrenvokWiring, kBrenvokWiring), m_front(front) {}

void CpuCable::DrivePin(unsigned char code, unsigned char level)
{
    bool data = false;
    bool control = false;
    ChangeImages(code, level, data, control);
    if (data && m_front)
        m_front->SetPin(code, level);
}

unsigned char CpuCable::ReadTdo()
{
    return m_front ? m_front->ReadTdo() : 0;
}

unsigned char CpuCable::ReadBack(int)
{
    return 0;
}

int CpuCable::GetCeo()
{
    return m_front ? m_front->ReadCeo() : 0;
}

bool CpuCable::Flush()
{
    if (m_front)
        m_front->BufferAccess();
    return true;
}

int CpuCable::CloseKernelDriver()
{
    // The CPU cable front keeps its own port access.
    return kCableOk;
}

} // namespace cablelink
