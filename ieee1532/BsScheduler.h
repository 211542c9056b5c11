#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ieee1532/BsDaisyChain.h"
#include "ieee1532/BsExporter.h"

class BsDevice;
class BsIscData;

// The files of one chain position (empty texts for none).
struct BsDeviceFiles {
    std::string bsdl;
    std::string data;
    std::string output;
};

// One programming run of a chain: the daisy chain over the device machines,
// the schedule strategy, the exporter, and the files of every position.
class BsScheduler {
public:
    // Strategy 0 concurrent, 1 sequential (else BsErrorInternal); no exporter:
    // BsErrorBadParameter.
    BsScheduler(int strategyKind, std::unique_ptr<BsExporter> exporter);
    virtual ~BsScheduler();
    BsScheduler(const BsScheduler&) = delete;
    BsScheduler& operator=(const BsScheduler&) = delete;

    void AddDevice(const char* bsdlFile, const char* dataFile, int actionIndex, const char* outputFile);
    void AddBypassDevice(const BsBitString& instruction, const BsBitString& data);
    // Returns when the chain is finished; a BsFiniteStateMachine::Trap leaves
    // it paused and the next Run resumes.
    void Run();
    // One data CRC per position, 0 for a device that accumulated none.
    void CollectDataCrcs(std::vector<uint32_t>& crcs);
    // Writes the output ISC DATA file of every device that has output.
    void ExportIscData(const std::string& indent);

    void SetPurgeRepository(bool on) { m_purge = on; }
    // Whether a flow's data CRC differed from the data file's.
    bool DataCrcMismatched() const;
    bool Finished() const { return m_finished != 0; }
    BsExporter& Exporter() { return *m_exporter; }

    BsFsmDaisyChain oDaisyChain;

private:
    int32_t m_kind;
    std::unique_ptr<BsScheduleStrategy> m_strategy;
    std::unique_ptr<BsExporter> m_exporter;
    uint8_t m_hasDevices = 0, m_finished = 0, m_resume = 0;
    uint8_t m_purge = 1;
    std::vector<std::unique_ptr<BsFiniteStateMachine>> m_machines;
    std::vector<BsDeviceFiles> m_files;
    // The models the machines read; kept alive for them.
    std::vector<std::shared_ptr<const BsDevice>> m_devices;
    std::vector<std::shared_ptr<const BsIscData>> m_data;
};
