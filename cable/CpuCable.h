#pragma once

// The CPU-parallel cable as a JTAG cable: its pins and TDO go through the
// CPU cable front; DONE and the direct TDO read take the BRENVOK cable's
// port path.

#include "cable/ParallelCable.h"

namespace cablelink {

class CpuCableFront;

class CpuCable final : public ParallelCable {
public:
    // `front` is borrowed; null while no front is there.
    explicit CpuCable(CpuCableFront* front);

    const char* Name() const override { return "CPU Parallel"; }

    unsigned char ReadBack(int n) override;
    int GetCeo() override;
    bool Flush() override;
    int CloseKernelDriver() override;
    bool TakesParityScans() const override { return false; }
    // An instruction scan on this cable switches the parity check off.
    bool KeepsParityCheck() const override { return false; }

protected:
    void DrivePin(unsigned char code, unsigned char level) override;
    unsigned char ReadTdo() override;
    bool SamplesQueued() const override { return false; }
    bool ReadsQueueAnswers() const override { return false; }

private:
    CpuCableFront* m_front;
};

} // namespace cablelink
