#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chain/XcfProject.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/engine/ChainEngine.h"

namespace kestrad {

// What the "Select Device" dialog gives back.
struct DeviceChoice {
    std::string family;
    std::string device; // code name
    std::string package;
    std::string setting; // the programmer setting, 8 characters '0' and '1'
};

// What the "SPI Flash Device Setup" dialog gives back.
struct FlashSetup {
    std::string device; // the flash device's name
    std::string package;
    std::string family;
    std::string vendor;
    std::string partNumber;
    uint32_t startAddress = 0;
    uint32_t endAddress = 0;
    uint32_t deviceSize = 0;
    bool reinitialize = false;
    std::string operation;
    std::string dataFile;
};

// A file dialog: an open dialog requires an existing file; a save dialog
// asks before overwriting unless its caller asks itself.
struct FileRequest {
    bool save = false;
    bool confirmOverwrite = true;
    std::string defaultExtension;
    std::string filter;
    std::string title;
};

// The run options of the "Repetitive Download" dialog.
struct RunOptions {
    int repetitions = 1;
    int stopOnErrors = 1;
    int delayBetween = 0;      // milliseconds
    int delayAfterPowerOn = 0; // milliseconds
    bool powerOffBetween = false;
};

// The "Project Settings" dialog's fields.
struct ProjectSettings {
    std::string comment; // at most 200 characters
    std::string startTap = "TLR";
    std::string endTap = "TLR";
    bool avoidTlr = false;
    bool continueOnError = false;
    bool disableCheck = false;
    bool parity = false; // no control: comes back as given
    int tckDelay = 1;    // 1 to 10
    bool hasQoren = false;
    bool qorenConnected = false;
    int chainKind = 1; // 2 two chains, 1 a JTAG chain, 0 a ZEV chain
    std::string device;
    std::string family;
    bool reinitialize = false;
};

// The dialogs of the Device Setup panel that only a window can show. None:
// the dialog was not closed with its OK button; the engine checks every
// value it is given.
class KestradUi {
public:
    virtual ~KestradUi() = default;
    virtual std::optional<DeviceChoice> SelectDevice(const std::string& currentDevice) = 0;
    // The dialog over the devices it may offer (hidden families left out);
    // a front end without its own list shows the plain dialog.
    virtual std::optional<DeviceChoice> SelectDeviceFrom(const DeviceList& /*selectable*/,
                                                         const std::string& currentDevice)
    {
        return SelectDevice(currentDevice);
    }
    virtual std::optional<std::string> ChooseFile(const FileRequest& request) = 0;
    virtual std::optional<RunOptions> RepetitiveDownload(const RunOptions& current) = 0;
    virtual std::optional<ProjectSettings> EditProjectSettings(const ProjectSettings& current) = 0;
    virtual engine::KeyDialogs& KeyDialogs() = 0;
    // The register editors a run's steps open; none: the steps show none.
    virtual engine::StepDialogs* StepDialogs() { return nullptr; }
    // "SPI Flash Device Setup" for a flash programmer behind an FPGA loader.
    virtual std::optional<FlashSetup> SpiFlashSetup(const std::string& /*family*/, const std::string& /*dataFile*/)
    {
        return std::nullopt;
    }
    // "Board Diagnostics": the expected and the scanned project side by side.
    virtual void BoardDiagnostics(const XcfProject& /*expected*/, const XcfProject& /*scanned*/) {}
};

// The command line shows no dialog: every request is cancelled.
class ConsoleKestradUi : public KestradUi {
public:
    std::optional<DeviceChoice> SelectDevice(const std::string&) override { return std::nullopt; }
    std::optional<std::string> ChooseFile(const FileRequest&) override { return std::nullopt; }
    std::optional<RunOptions> RepetitiveDownload(const RunOptions&) override { return std::nullopt; }
    std::optional<ProjectSettings> EditProjectSettings(const ProjectSettings&) override { return std::nullopt; }
    engine::KeyDialogs& KeyDialogs() override { return m_keys; }

private:
    engine::ConsoleKeyDialogs m_keys;
};

// The register editors of a run's steps from a script: each request kept,
// each answer handed out once (none left: cancelled).
class RecordingStepDialogs : public engine::StepDialogs {
public:
    std::optional<std::string> EditRegister(const engine::RegisterEdit& request) override;
    std::optional<std::string> DeviceStatus(const std::string&, const std::string&) override { return std::nullopt; }
    void StatusRegister(const std::string&, int) override {}
    std::optional<std::unique_ptr<SvpData>> EditTagMemory(const std::string&, const std::string&) override;

    std::deque<std::optional<std::string>> answers;
    std::vector<engine::RegisterEdit> requests;
};

// A project's pin list as "NAME=state", in the list's order.
std::vector<std::string> PinList(const XcfProject& project);

// Answers from a script and records each request, for tests and for
// batch front ends that know their answers in advance.
class RecordingKestradUi : public KestradUi {
public:
    std::optional<DeviceChoice> SelectDevice(const std::string& currentDevice) override
    {
        requests.push_back("select " + currentDevice);
        return Next(devices);
    }
    std::optional<DeviceChoice> SelectDeviceFrom(const DeviceList& selectable,
                                                 const std::string& currentDevice) override;
    std::optional<std::string> ChooseFile(const FileRequest& request) override
    {
        fileRequests.push_back(request);
        return Next(files);
    }
    std::optional<RunOptions> RepetitiveDownload(const RunOptions&) override
    {
        requests.push_back("repetitive");
        return Next(runOptions);
    }
    void BoardDiagnostics(const XcfProject& expected, const XcfProject& scanned) override;
    std::optional<FlashSetup> SpiFlashSetup(const std::string& family, const std::string& dataFile) override
    {
        requests.push_back("flash " + family + " " + dataFile);
        return Next(flashSetups);
    }
    std::optional<ProjectSettings> EditProjectSettings(const ProjectSettings& current) override
    {
        shownSettings = current;
        requests.push_back("settings");
        return Next(settings);
    }
    engine::KeyDialogs& KeyDialogs() override { return m_keys; }
    engine::StepDialogs* StepDialogs() override { return &steps; }

    RecordingStepDialogs steps;
    std::deque<std::optional<DeviceChoice>> devices;
    std::deque<std::optional<std::string>> files;
    std::deque<std::optional<RunOptions>> runOptions;
    std::deque<std::optional<ProjectSettings>> settings;
    std::deque<std::optional<FlashSetup>> flashSetups;
    ProjectSettings shownSettings;
    std::vector<std::string> requests;
    std::vector<FileRequest> fileRequests;
    // The families the last Select Device dialog offered.
    std::vector<std::string> offeredFamilies;
    // The device names of each chain the diagnosis showed, expected first.
    std::vector<std::string> diagnosed;
    // The scanned project's pin list the diagnosis showed, "NAME=state".
    std::vector<std::string> diagnosedPins;

private:
    template <class T>
    static std::optional<T> Next(std::deque<std::optional<T>>& queue)
    {
        if (queue.empty())
            return std::nullopt;
        std::optional<T> answer = queue.front();
        queue.pop_front();
        return answer;
    }
    engine::ConsoleKeyDialogs m_keys;
};

} // namespace kestrad
