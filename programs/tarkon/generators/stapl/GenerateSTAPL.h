#pragma once

#include <string>
#include <vector>

#include "programs/tarkon/svf/GenerateSVF.h"

// The STAPL file generator without a window: one device of a chain, or a
// whole chain device after device. It prepares each device as the SVF
// generator does (the same steps, with STAPL's failure texts) and has the
// algorithm processor write every device's program into one file. Callers
// set the options, SetProject, then call a builder and DeleteTempFiles.
class CGenerateSTAPLDlg : public CGenerateSVFDlg {
public:
    enum : int { kStaplFailed = -1 };

    explicit CGenerateSTAPLDlg(tarkon::ShellContext& context);

    // Every device of the project's JTAG chain in one file, in chain order,
    // the others in bypass around each; a chain of one device is written in
    // the single-device form. 0 or more for success; 0 without a project.
    int BuildSequentialChainSTAPL(const char* path, unsigned char showResult);
    // The device at deviceIndex (0-based) of the first JTAG chain alone.
    int BuildSingleSTAPL(const char* path, int deviceIndex, unsigned char showResult);

    // Every device of the JTAG chain at once in one program: a JTAG phase
    // with the flash operations in bypass, then, when the chain has any, a
    // FLASH phase with every other device in bypass, in the same file.
    int BuildTurboChainSTAPL(const char* path, unsigned char showResult);

    // Frees the cable and starts the STAPL stepper beside the program on
    // the output file (none when empty), without waiting for it: 0 when it
    // started, kStaplFailed after the message when it did not.
    int OnDebug(const std::string& outputFile);

    // The options: ACA compression of the arrays and PRINT statements.
    int m_bACA = 1;
    int m_bPrint = 0;

    // The build modes: 0 one device with its chosen operation, 1 a full
    // file for one device, 2 the chain device after device, 3 turbo.
    enum : int { kModeDevice = 0, kModeFullDevice = 1, kModeSequential = 2, kModeTurbo = 3 };
    int m_nBuildMode = kModeDevice;

    // The option boxes as the window shows them, and their clicks: each
    // click turns its box over and sets its flag from the new state.
    struct OptionBoxes {
        bool acaOff = false;       // "Turn OFF ACA Compression"
        bool print = false;        // "Turn ON Print Statements"
        bool skipVerify = false;   // "When Erase, Program, and Verify, skip Verify"
        bool skipVerifyEnabled = true;
    } m_boxes;
    void OnTurnOffACACompression();
    void OnTurnOnPrintStatements();
    void OnSkipVerify();
    // The chain modes: a turbo file verifies whatever the box said, so the
    // turbo choice clears the box and disables it; the sequential choice
    // clears it and enables it again. Both forget the device and propose
    // the output file.
    void OnSequentialChain();
    void OnTurboChain();
    // The chain mode a loaded project asks for ("TURBO" or sequential).
    void SelectChainMode();
    // The output file for the mode: the source chain file's name (lower
    // case, cut before ".xcf") or, for one device, its data file's, with
    // ".stp".
    void UpdateOutputFileName();
    // The builder of the build mode on the output file; the device modes
    // need a device number of 1 or more.
    int BuildForMode(unsigned char showResult);
    // Removes every temporary file the builds left named and frees the
    // project copy and the working objects.
    void OnClose();

    // ---- The window's handlers (the controls are the members below) ----
    // Opening: the source file loaded when named; Run disabled, Debug
    // hidden. False when the source file was refused.
    bool OnInitDialog();
    // Every edit of the source field; Browse's choice loads it as well.
    void OnSourceFileChanged(const std::string& text);
    void OnSourceFileChosen(const std::string& path);
    // "Build Full STAPL File for Single Device" and every change of the
    // device number.
    void OnSingleDevice();
    void OnDeviceNumberChanged(int number);
    // Generate: the checks, then the builder of the mode into a file beside
    // the output, which replaces it only when the build succeeded. 0 or
    // more when the file was written.
    int OnGenerate();
    bool m_bRunEnabled = false;   // "&Run": the STAPL player is beside tarkon
    bool m_bDebugShown = false;   // "&Debug", after a build
    bool m_bTurboEnabled = true;  // the two chain radios, as the project allows
    bool m_bSequentialEnabled = true;
    bool m_bDeviceEnabled = false; // the device number field

private:
    int m_nFlashCount = 0;
    int TurboAdmission(XcfProject& copy, int chainIndex, bool flashPhase, int& bypassed);
    int RunTurboPhase(const char* path, bool create, const std::string& header, bool declarations, bool finish);
    std::string TurboDeviceLines(XcfProject& copy, int chainIndex) const;
    int PassOne(XcfProject& copy, int chainIndex, int& sections);
    int WriteSection(const char* path, XcfProject& copy, int chainIndex, int deviceIndex, int section, int sections,
                     const std::string& headerText, bool chainDevice,
                     const std::vector<std::string>* fullActions = nullptr);
    int FullActionList(const XcfChainDev* device, std::vector<std::string>& actions);
    // The header of a file of one device: its part number, its checksum,
    // target 1 and the USERCODE and IDCODE its data holds.
    std::string SingleDeviceHeader(const char* path, const XcfChainDev& device, const std::string& operation,
                                   const std::string& comment) const;
    int PrepareDevice(XcfProject& copy, int chainIndex, int deviceIndex, DevicePrep& prep);
    std::string HeaderText(const char* path, XcfProject& copy, int chainIndex, const std::string& firstComment) const;
    int FirstJtagChain(int& chainIndex) const;
    bool LoadSource(const std::string& path, bool browse);
    void ClearDevice();
    int BuildInto(const std::string& path);
};
