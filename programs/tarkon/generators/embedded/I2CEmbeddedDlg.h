#pragma once

#include <string>

#include "base/BCString.h"
#include "programs/tarkon/generators/embedded/EmbeddedPairDialog.h"

// The I2C embedded generator without a window: it writes the algorithm
// (".IEA") and data (".IED") files with which a host processor programs the
// one device of a JTAG chain through its I2C port, and starts the outside
// I2C programmer on them (Run) or has it write an SVF file for the SVF
// stepper (Emulation).
class CI2CEmbeddedDlg : public tarkon::embedded::EmbeddedPairDialog {
public:
    explicit CI2CEmbeddedDlg(tarkon::ShellContext& context);

    // The one format version the files are written in.
    static constexpr const char* kVersion = "I2C V1.0";

    // Reads the chain file (when named), proposes the names and applies the
    // chain rules; false when the chain file or the chain was refused
    // (Generate and Run disabled then).
    bool OnInitDialog();
    void OnVersionChange();
    bool CheckChainRules(BCString& message);
    // Frees the cable and runs the I2C programmer on the two files, waiting
    // for it: 0 when it ended with 0, negative after the report otherwise.
    int OnRun();
    int OnEmulation();

    // The programmer's arguments: the files, then "-pa" and the port for
    // a port other than the first EzUSB one.
    static std::vector<std::string> RunArguments(const std::string& algo, const std::string& data,
                                                 const std::string& port);

protected:
    bool DataNameTaken() const override;
    bool AcceptVersion() override;
    int GenerateFiles(const std::string& algoPath, const std::string& dataPath) override;
    int WriteEmbeddedFiles(const std::string& algorithmFile, const std::string& operation,
                           const std::string& partNumber, const std::string& dataFile) override;

private:
    std::string Programmer() const;
};
