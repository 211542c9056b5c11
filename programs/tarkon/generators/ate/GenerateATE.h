#pragma once

#include <string>
#include <vector>

#include "programs/tarkon/svf/GenerateSVF.h"

class CATESimulationDlg;
class XcfChain;

// The tester (ATE) file generator without a window. It renders a chain
// project into intermediate tester vectors (the JTAG chain from one turbo
// stream of the whole chain, a legacy ZEV chain from its packed stream),
// then has the tester writer turn them into a program for the chosen
// tester. A window sets the members as its controls say and calls the
// handlers; the project and the turbo stream live from one Generate to the
// next until Advanced or Close.
class CGenerateATEDlg : public CGenerateSVFDlg {
public:
    enum : int {
        kRefusedDevice = -26,
        kListFileFailed = -70,
        kPlayerFailed = -11,
    };

    // Tester types: 1 GenRad, 2 HP 3070, 3 HP 3065, 4 Teradyne 1800,
    // 5 Teradyne L200/300, 6 Generic Vector Format.
    enum TesterType : int { kGenRad = 1, kHp3070, kHp3065, kTeradyne1800, kTeradyneL200, kGenericVectors };

    explicit CGenerateATEDlg(tarkon::ShellContext& context);
    ~CGenerateATEDlg() override;

    // ---- The dialog's handlers, without the window ----
    // Reads the source chain file when one is named and normalises its
    // pins: 1, or 0 after "XCF source file is not valid".
    int OnInitDialog();
    // The source edit changed: read again when it names a chain file.
    void OnSourceFileChanged(const std::string& text);
    void OnTesterType(int type);
    void UpdateOutputFileName();
    // The header edit and its Browse are enabled.
    bool HeaderEnabled() const { return m_bHeaderEnabled; }
    void OnQorDCDFormat(bool ticked);
    // The copy of the project the Advanced dialog edits (null without a
    // project); in qorDCD format, or without pins, the project's pins are
    // QOREN, TMS, TCK, TDI and TDO first.
    std::unique_ptr<XcfProject> ProjectForAdvanced();
    // What the Advanced dialog gave back after OK.
    void ApplyAdvanced(int maxVectors, int split, int splitLevel, const XcfProject& project);
    // Generate: 0 or more when the tester program was written, negative
    // after the failure was reported.
    int OnOK();
    // What Simulate hands the simulation.
    struct SimulationArguments {
        std::string fileName;
        int testerType = kGenericVectors;
        int filesCreated = 0;
        bool legacyChain = false;
        std::vector<std::string> pins;
    };
    SimulationArguments Simulation() const;
    // Simulate: the simulation is set up with what Simulation() gives; the
    // caller shows it.
    void OnSimulate(CATESimulationDlg& simulation) const;
    bool SimulateEnabled() const { return m_bSimulateEnabled; }
    // Close: the project's cached data and files are dropped.
    void OnCancel();

    // ---- Chain vectors ----
    int BuildChainVectors(const char* jtagVectorFile, const char* legacyVectorFile);
    // The flash operations of a prepared copy (every other device in
    // bypass) as a second turbo stream, rendered into vectorFile: 0 or a
    // negative code.
    int BuildFlashChainVectors(XcfProject& project, const char* vectorFile);

    // ---- Tester programs ----
    std::string BuildPCFHeader() const;
    std::string BuildTeradyne1800Header() const;
    std::string BuildTeradyneL200Header() const;
    // Trims and upper-cases the output name; a missing extension is added.
    // 1 when it fits the tester type, else 0.
    int CheckOutputFileName();
    // The pins a project has after the source file is read.
    static void NormalisePins(XcfProject& project);

    // Members, as the controls set them.
    std::string m_strSourceFile;
    std::string m_strOutputFile;
    std::string m_strHeaderFile;
    std::string m_strHeaderText;
    int m_nTesterType = kGenericVectors;
    int m_nMaxVectors = 0;
    int m_bSplitFile = 0;
    int m_nSplitLevel = 1;
    int m_bQorDCDFormat = 0;
    std::string m_strTesterConfig; // never set: the writer's own configuration
    int m_nFilesCreated = 0;

private:
    int ReadSourceFile(const char* failureText);
    int PrepareHeaderText();
    void BuildIscChainForGenerate();
    int WriteTesterProgram(const std::string& jtagFile, const std::string& legacyFile);
    void DropProjectFiles(XcfProject* project);

    int JtagChain(int chainIndex, XcfProject& copy, const std::string& vectorFile);
    int TurboPart(int chainIndex, XcfProject& copy, const std::string& vectorFile, int flashCount, bool& written,
                  bool flashPhase = false);
    int TurboDevice(XcfChain* chain, int index, XcfChainDev* device, int select, bool dynamic, bool flashPhase);
    int TurboFuseData(XcfChainDev* device, DeviceInfo* record, std::string& operation);
    int RenderTurboStream(const std::string& vectorFile, bool& written);
    int IscPart(const std::string& vectorFile, bool written);
    int FlashPart(const std::string& vectorFile);
    int AppendPiece(const std::string& vectorFile, const std::string& piece);
    int LegacyChain(const XcfChain& chain, const std::string& vectorFile);

    bool m_bHeaderEnabled = true;
    bool m_bSimulateEnabled = false;
};
