#pragma once

// SvfStepper's entries of the shared player: a whole file in one call
// (the command-line run), and a stepping run fed one statement at a time
// that holds the cable from its first statement to its last, writes the
// composite (.CMP) copy of what it played with the result, and starts the
// Kestrad programmer when one is in use. No windows: messages and the log
// go through a StepperHost, the cable is prepared by a CableStarter.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/filewriter/AtomicFile.h"
#include "programs/svfstepper/debug/SteppingController.h"
#include "svfplayer/CablePort.h"
#include "svfplayer/SvfPlayer.h"

class CInterface;

namespace svfstepper {

// Results besides the player's own codes.
inline constexpr int kCompositeNotOpened = 1;
inline constexpr int kCableNotReady = -5;

// One statement of a stepping run and the run's options (taken only at
// the run's first statement).
struct StatementRecord {
    std::string text;
    int tirLength = 0;
    int tdrLength = 0;
    int hirLength = 0;
    int hdrLength = 0;
    bool mixedChain = false;
    bool ignoreHeaderTrailer = false;
    bool continueOnError = false;
    int frequencyMHz = 1;
    bool lastStatement = false;
    int lineNumber = 0;
    std::string vendor = "JTAG STANDARD";
    std::string compositeFile;
    bool writeComposite = false;
    bool startInReset = true;
};

// The program's message sinks and log behind the player. MessageBox shows
// nothing in batch mode (the host decides); LogStamped writes one
// time-stamped line.
class StepperHost : public svfplayer::PlayerHost {
public:
    virtual void LogStamped(const std::string& text) { Log(text); }
};

// Prepares a just-created cable object from the program's cable settings:
// true when it is ready (having reported why not otherwise).
class CableStarter {
public:
    virtual ~CableStarter() = default;
    virtual bool Start(CInterface& cable) = 0;
    // The last Start failed on the user's Cancel in the wait for the cable.
    virtual bool WaitCancelled() const { return false; }
    // The last Start refused the cable settings themselves (a type that
    // names no cable): no run plays on without a cable, not even one that
    // continues on errors.
    virtual bool Refused() const { return false; }
};

class StepperPlayer {
public:
    StepperPlayer(StepperHost& host, CableStarter& starter);
    ~StepperPlayer();
    StepperPlayer(const StepperPlayer&) = delete;
    StepperPlayer& operator=(const StepperPlayer&) = delete;

    // The whole file on a cable object of its own; a stepping run is left
    // alone. 0, -5, or the first failing statement's code (a file that
    // cannot be read is -1).
    int ProcessSVFFile(const std::string& path, int tirLength, int tdrLength, int hirLength, int hdrLength,
                       int mixedChain, int ignoreHeaderTrailer, int continueOnError, int frequencyMHz, int startState);

    // One statement (or LOOP block) of a stepping run: 0, 1 when the
    // composite file cannot be written, -5, or the statement's code.
    int ProcessSVFStatement(const StatementRecord& record);

    // Ends a stepping run at once: the TAP clocked through Test-Logic-Reset
    // to Run-Test/Idle, the cable object deleted and a shown output view's
    // displays cleared.
    void ResetSVFPlayer();
    // The cable setup's OK: the cable object goes without a clock and the
    // run with it, so the next statement takes the cable afresh.
    void DropCable();

    bool StepRunStarted() const { return m_started; }
    bool HoldsCable() const { return m_cable != nullptr; }
    // The cable object the manual TAP tools drive: the run's, or the one
    // StartCable made (null without either). The run's next start replaces it.
    CInterface* Cable() const { return m_cable.get(); }
    // A cable object of the player's own, prepared by `starter`, while no
    // run holds one (false when none was made or it is not ready).
    bool StartCable(CableStarter& starter);
    // The stepping run's player (null while no run is open): its header
    // and trailer data (Options().hdr ...) and ENDIR and ENDDR states.
    const svfplayer::SvfPlayer* Player() const { return m_player.get(); }
    // The TAP state the stepping run's player left the board in (its own
    // numbering; 0, unknown, while no run holds the cable).
    int TapState() const { return m_player ? m_player->State() : 0; }

    // The command for the Kestrad programmer (its first 8 characters, each
    // "0" or "1"), given on the command line; used when the programmer is
    // in use.
    void SetKestradCommand(std::string command) { m_kestradCommand = std::move(command); }
    // The cable setup's "Using Slave SPI Interface Connection"; runs take
    // it when they start.
    void SetSlaveSpiMode(bool on) { m_slaveSpi = on; }

private:
    class RunHost;
    friend class RunHost;
    void CompositeScan(const svfplayer::ScanOutcome& outcome);
    bool TakeCable(bool continueOnError);
    void ReleaseCable();
    void StartKestrad();
    void CompositeWrite(const std::string& text);
    void CompositeResult(bool passed);
    void CloseAbandonedComposite();
    void Tell(const std::string& text);
    int TellLostPinWrites();

    StepperHost& m_host;
    CableStarter& m_starter;
    // The host the stepping run's player reports through: the program's,
    // with the compared scans going into the composite file.
    std::unique_ptr<RunHost> m_runHost;
    std::unique_ptr<CInterface> m_cable;
    std::unique_ptr<svfplayer::CablePort> m_port;
    std::unique_ptr<svfplayer::SvfPlayer> m_player;
    bool m_started = false;
    std::string m_kestradCommand;
    bool m_slaveSpi = false;
    // The composite file while the run writes it: in place once the run
    // ends or is abandoned, dropped when the run never took the cable.
    std::unique_ptr<platform::AtomicFile> m_composite;
    std::string m_compositeName;
};

// Step and Go through the stepping run above: every statement goes with
// the option snapshot the commands took; ending a run early is a reset.
class StepperRunner : public StatementRunner {
public:
    StepperRunner(StepperPlayer& player, StatementRecord options) : m_player(player), m_options(std::move(options)) {}
    int Run(const std::string& text, int line, bool last) override;
    void EndRun() override { m_player.ResetSVFPlayer(); }
    bool ComparesFailed() const override
    {
        const svfplayer::SvfPlayer* player = m_player.Player();
        return player != nullptr && player->CompareFailed();
    }
    // The options of the next statements (a run keeps those of its first).
    void SetOptions(StatementRecord options) { m_options = std::move(options); }

private:
    StepperPlayer& m_player;
    StatementRecord m_options;
};

} // namespace svfstepper
