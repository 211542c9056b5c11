#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "programs/tarkon/generators/ate/AteVectorText.h"

class CInterface;
class XcfProject;

namespace tarkon {
struct ShellContext;
}

// The ATE vector file simulation without a window: plays a tester program
// (one file or a numbered set) on the download cable line by line, driving
// the JTAG pins one by one and comparing TDO with what each vector expects,
// and stops at the first difference. Callers set the members, then call
// OnOK with the type list's position; the status text says what happened.
class CATESimulationDlg {
public:
    enum : int {
        kPass = 0,
        kTdoMismatch = 1,
        kCableFailed = -5,
        kFileFailed = -9,
        kRefused = -1,
        kStopped = -63,
    };

    explicit CATESimulationDlg(tarkon::ShellContext& context);
    ~CATESimulationDlg();
    CATESimulationDlg(const CATESimulationDlg&) = delete;
    CATESimulationDlg& operator=(const CATESimulationDlg&) = delete;

    // Simulate: plays the file (or the set) as the tester type at the list
    // position. kPass after "Simulation Done. No error.", otherwise the
    // failing file's result after its status lines.
    int OnOK(int position);
    // Frees the cable and the port drivers and empties the pin names.
    void OnCancel();
    // Plays one file with the type and pin names: 0, kTdoMismatch, or a
    // negative code. The first file of a run opens the cable and reads the
    // pin names; the later files of the run keep them.
    int PlayVectorFile(const std::string& path, int testerType, const std::vector<std::string>& pinNames);

    // The file of a numbered set: the first file's folder, its base name
    // lower-cased without its last four characters, the index as four
    // digits, the type's extension.
    static std::string SetMember(const std::string& firstFile, int index, int testerType);

    // The file as the folder holds it: the path itself when it exists, else
    // the one entry of its folder whose name differs from it in case only.
    static std::string OnDisk(const std::string& path);

    // Stops a running simulation at the next line (from another thread).
    void Stop() { m_bStop = true; }

    // The status pane: a leading ">:" dropped; a text that would take it
    // past 20,000 characters replaces its first 20,000.
    void AppendStatus(std::string text);
    const std::string& Status() const { return m_strStatus; }
    // Told of every status text as it is appended (the window's pane).
    std::function<void(const std::string&)> m_onStatus;

    std::string m_strFileName;
    unsigned int m_nFileCount = 1;
    int m_nTesterType = 0;
    std::vector<std::string> m_PinNames;
    bool m_bLegacyChain = false; // a legacy chain gets no TCK clocks before waits

private:
    int PlayLines(std::FILE* file, int testerType);
    int PlayVector(std::string line);
    int DriveVector(const std::string& line, char expected);
    void Write(char& last, unsigned char pin, char level);
    void Wait(const std::string& line, int testerType);
    bool InitCable();
    void ReleaseCable();
    void ResetPlayState();
    char ReadTdo();

    tarkon::ShellContext& m_context;
    std::unique_ptr<CInterface> m_pCable;
    std::string m_strStatus;
    std::atomic<bool> m_bStop{false};
    ate::PinColumns m_pins;
    std::unique_ptr<ate::LineDecoder> m_decoder;
    bool m_bPrepared = false;
    long m_nLine = 0;
    long m_nVector = 0;
    char m_lastQoren = 2, m_lastTms = 2, m_lastTdi = 2, m_lastTrst = 2;
};
