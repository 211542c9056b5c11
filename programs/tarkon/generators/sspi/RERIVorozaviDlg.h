#pragma once

#include <string>

#include "base/BCString.h"
#include "programs/tarkon/generators/embedded/EmbeddedPairDialog.h"

class DeviceInfo;
class XcfChainDev;

// The slave-SPI embedded generator without a window: it writes the
// algorithm (".SEA") and data (".SED") files with which a microprocessor
// programs the one device of a JTAG chain through its slave SPI port, for
// format versions 1.0 to 4.0; versions 2.0 to 4.0 move every data field of
// the algorithm file into the data file's block table. The window sets the
// controls (members of the base) and calls the handlers.
class CRERIVorozaviDlg : public tarkon::embedded::EmbeddedPairDialog {
public:
    explicit CRERIVorozaviDlg(tarkon::ShellContext& context);

    // The version combo's choices, in order; the initial one is the last.
    static const char* const kVersions[3];

    // Reads the chain file (when named), proposes the file names and checks
    // the chain. False when the chain file was refused or the chain cannot
    // be generated (Generate and Run stay disabled then).
    bool OnInitDialog();
    void OnVersionChange();
    bool CheckChain(BCString& message);
    // Runs the emulator over the two files into an SVF file and opens that
    // in the SVF stepper: 0 when the stepper started, negative otherwise.
    int OnEmulation();

    // The format number of a version text: 1, 2, 3, or 4 for any other.
    static int VersionNumber(const std::string& text);
    // True for the versions that write a block table.
    static bool IsTableVersion(const std::string& text);
    using EmbeddedPairDialog::EmulationSvfName;

protected:
    bool DataNameTaken() const override;
    int GenerateFiles(const std::string& algoPath, const std::string& dataPath) override;
    int WriteEmbeddedFiles(const std::string& algorithmFile, const std::string& operation,
                           const std::string& partNumber, const std::string& dataFile) override;

private:
    std::string Operation() const;
};
