#pragma once

#include <string>

class DeviceInfo;
class XcfProject;

namespace tarkon {
struct ShellContext;
}

namespace chainview {

// The generator and tool dialogs the chain window opens. Each runs modally
// and returns before the command ends; the project handed over is the
// dialog's own copy, so that nothing it does reaches the window's project.
class GeneratorDialogs {
public:
    virtual ~GeneratorDialogs() = default;
    // SVF, slave SPI and I2C: a copy of the project (null without one) and
    // the chain file's name.
    virtual void GenerateSvfDialog(const XcfProject* project, const std::string& xcfFile) = 0;
    virtual void GenerateSspiDialog(const XcfProject* project, const std::string& xcfFile) = 0;
    virtual void GenerateI2cDialog(const XcfProject* project, const std::string& xcfFile) = 0;
    // Tester vectors: as above; without a project the name is empty.
    virtual void GenerateAteDialog(const XcfProject* project, const std::string& xcfFile) = 0;
    // The TKE property sheet with its caption and the chain file's name.
    virtual void GenerateTkeSheet(const std::string& caption, const std::string& xcfFile) = 0;
    // CPU-embedded bitstream of the project's one device: its database
    // record, data file, mask file (empty: none) and operation.
    virtual void GenerateCpuDialog(const DeviceInfo& record, const std::string& dataFile,
                                   const std::string& maskFile, const std::string& operation) = 0;
    // The TKE processor: format version, algorithm and data file (empty:
    // none) and the file count.
    virtual void TkeProcessorDialog(const std::string& formatVersion, const std::string& algorithmFile,
                                    const std::string& dataFile, int fileCount) = 0;
    // The support request, with a chain file name (empty: none).
    virtual void OnlineAssistanceDialog(const std::string& xcfFile) = 0;
};

// The TKE processor is offered for the parallel cable at 0x0378 alone; an
// empty cable or port setting is written as those first.
bool TkeProcessorCableRule(tarkon::ShellContext& context);

} // namespace chainview
