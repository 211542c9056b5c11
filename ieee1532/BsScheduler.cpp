#include "ieee1532/BsScheduler.h"

#include "ieee1532/BsDevice.h"
#include "ieee1532/BsErrors.h"
#include "ieee1532/BsIscData.h"
#include "ieee1532/BsMessageLog.h"
#include "ieee1532/BsRepository.h"

BsScheduler::BsScheduler(int strategyKind, std::unique_ptr<BsExporter> exporter) : m_kind(strategyKind)
{
    if (strategyKind == 0)
        m_strategy = std::make_unique<BsConcurrentStrategy>();
    else if (strategyKind == 1)
        m_strategy = std::make_unique<BsSequentialStrategy>();
    else
        throw BsErrorInternal("unknown schedule strategy");
    if (!exporter)
        throw BsErrorBadParameter();
    m_exporter = std::move(exporter);
}

BsScheduler::~BsScheduler()
{
    oDaisyChain.Clear();
    try {
        m_exporter->EnsureClosed();
    } catch (const std::exception&) {
        // the log keeps what the close reported
    }
    m_finished = m_resume = m_hasDevices = 0;
    BsRepository& repository = BsRepository::Instance();
    for (const BsDeviceFiles& f : m_files) {
        try {
            if (!f.bsdl.empty())
                repository.ReleaseBsdl(f.bsdl);
            if (!f.bsdl.empty() && !f.data.empty())
                repository.ReleaseData(f.data);
        } catch (const BsErrorNotFound&) {
            // the entry went with a reset of the unit
        }
    }
    m_strategy.reset();
    m_exporter.reset();
    m_machines.clear();
    m_devices.clear();
    m_data.clear();
    if (m_purge)
        repository.Purge();
}

void BsScheduler::AddDevice(const char* bsdlFile, const char* dataFile, int actionIndex, const char* outputFile)
{
    if (!bsdlFile)
        throw BsErrorBadParameter();
    const std::string bsdl = bsdlFile;
    const std::string dataName = dataFile ? dataFile : "";
    BsRepository& repository = BsRepository::Instance();
    repository.RefreshBsdl(bsdl);
    std::shared_ptr<const BsDevice> device = repository.GetBsdl(bsdl);
    const BsIscExtension* isc = device->GetIscExtension();
    if (!isc || actionIndex < 0 || actionIndex >= static_cast<int>(isc->GetActions().size()))
        throw BsErrorBadParameter();
    std::shared_ptr<const BsIscData> data;
    // The check may lower loop counts: it works on the copy the machine gets.
    BsDevice checked(*device);
    if (!dataName.empty()) {
        repository.RefreshData(dataName);
        data = repository.GetData(dataName);
        checked.CheckDataConsistency(data.get(), actionIndex, bsdl + ", " + dataName);
    } else {
        checked.CheckDataConsistency(nullptr, actionIndex, bsdl);
    }
    BsMessageLog::Instance().Check();

    auto machine = std::make_unique<BsFiniteStateMachine>(checked, data.get());
    machine->SelectAction(actionIndex);
    oDaisyChain.AddMachine(machine.get());
    m_machines.push_back(std::move(machine));
    m_hasDevices = 1;
    oDaisyChain.SetSelected(-1, true);
    m_files.push_back({bsdl, dataName, outputFile ? outputFile : ""});
    m_devices.push_back(device);
    m_data.push_back(data);
    repository.AcquireBsdl(bsdl);
    if (data)
        repository.AcquireData(dataName);
}

void BsScheduler::AddBypassDevice(const BsBitString& instruction, const BsBitString& data)
{
    std::unique_ptr<BsDevice> device =
        BsBuildPassThroughDevice(instruction.Length(), instruction.Text(), data.Length());
    auto machine = std::make_unique<BsFiniteStateMachine>(*device, nullptr);
    machine->SetBypassData(data.IsEmpty() ? std::string("0") : data.Text());
    oDaisyChain.AddMachine(machine.get());
    m_machines.push_back(std::move(machine));
    m_hasDevices = 1;
    oDaisyChain.SetSelected(-1, false);
    m_files.push_back(BsDeviceFiles());
}

void BsScheduler::Run()
{
    if (!m_hasDevices)
        throw BsErrorNoContext();
    if (m_finished)
        throw BsErrorNotAnyMore();
    try {
        if (m_resume) {
            m_resume = 0;
            oDaisyChain.Next(); // completes the advance the pause interrupted
        } else {
            m_exporter->EnsureOpen();
            oDaisyChain.Bind(*m_strategy);
        }
        while (true) {
            auto [made, state] = oDaisyChain.GetCurrentState();
            if (made)
                m_exporter->Export(*state);
            oDaisyChain.Next();
        }
    } catch (const BsFiniteStateMachine::Trap&) {
        m_resume = 1;
        throw;
    } catch (const BsErrorList& list) {
        try {
            m_exporter->EnsureClosed();
        } catch (const BsErrorList& closing) {
            // Both failures reach the caller.
            BsMessageCollection all = list.Messages();
            for (const BsMessage& m : closing.Messages().messages)
                all.messages.push_back(m);
            all.errorSeen = true;
            throw BsErrorList(std::move(all));
        }
        throw;
    } catch (const BsErrorNotAnyMore&) {
        m_exporter->EnsureClosed();
        m_finished = 1;
    }
}

void BsScheduler::CollectDataCrcs(std::vector<uint32_t>& crcs)
{
    BsMessageLog& log = BsMessageLog::Instance();
    for (size_t i = 0; i < m_files.size(); ++i) {
        const BsFsmDaisyChain& chain = oDaisyChain;
        BsFiniteStateMachine& m = chain.Machine(static_cast<int>(i));
        BsLogContext context("chip " + std::to_string(i) + " (" + m.GetEntityName() + ")");
        try {
            const uint32_t crc = m.CheckDataCrc();
            crcs.push_back(crc);
            log.Add(bscode::kInfo, "data CRC = 0x" + BsHex(crc, 8));
        } catch (const BsErrorNotFound&) {
            crcs.push_back(0);
        }
    }
}

bool BsScheduler::DataCrcMismatched() const
{
    for (const auto& m : m_machines)
        if (m->DataCrcMismatched())
            return true;
    return false;
}

void BsScheduler::ExportIscData(const std::string& indent)
{
    BsMessageLog& log = BsMessageLog::Instance();
    const BsFsmDaisyChain& chain = oDaisyChain;
    for (size_t i = 0; i < m_files.size(); ++i) {
        BsFiniteStateMachine* machine = nullptr;
        try {
            machine = &chain.Machine(static_cast<int>(i));
        } catch (const BsErrorNotFound&) {
            BsLogContext context("Index into BsScheduler::oDaisyChain.Machine(i) when exporting to ISC DATA");
            log.Add(bscode::kGeneral, "out of index");
            continue;
        }
        BsIscData* data = machine->GetOutputData();
        if (!data)
            continue;
        const std::string& name = m_files[i].output;
        const std::string chip = "chip " + std::to_string(i);
        if (name.empty()) {
            BsLogContext context(chip);
            log.Add(bscode::kFileAccess, "output ISC DATA file name required but not provided");
            continue;
        }
        BsLogContext context(name);
        std::unique_ptr<BsOutputFile> file;
        try {
            file = std::make_unique<BsOutputFile>(name);
        } catch (const BsErrorFileAccess&) {
            log.Add(bscode::kFileAccess, "cannot open for writing");
            continue;
        }
        log.Add(bscode::kInfo, chip + " (" + machine->GetEntityName() + ")");
        BsIscDataWriter(file->Stream(), indent).Write(*data);
        try {
            file->Close();
        } catch (const BsErrorFileAccess&) {
            log.Add(bscode::kFileAccess, "cannot write");
            continue;
        }
        log.Add(bscode::kInfo, "exported as ISC DATA file");
    }
    log.Check();
}
