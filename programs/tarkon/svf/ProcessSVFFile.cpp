#include "programs/tarkon/svf/ProcessSVFFile.h"

#include <cstdio>
#include <memory>
#include <string>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/StopAwareWaits.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/cablescan/CableStartup.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "svfplayer/CablePort.h"
#include "svfplayer/SvfFile.h"
#include "svfplayer/SvfPlayer.h"
#include "svfplayer/VectorPort.h"

namespace {

// SVF files are read in blocks as they play; larger ones are refused before
// a byte is read.
constexpr std::size_t kMaxSvfBytes = std::size_t(1) << 31;

// Tarkon's sinks and log behind the player.
class ShellHost : public svfplayer::PlayerHost {
public:
    explicit ShellHost(tarkon::ShellContext& context) : m_context(context) {}
    bool LogOpen() const override { return !m_context.g_strLogFileName.empty(); }
    void Log(const std::string& text) override { WriteLogMessage(m_context, text); }
    void Message(const std::string& text) override { DisplayMessage(m_context, text); }
    void MessageBox(const std::string& text) override { DisplayMessageBox(m_context, text); }
    // Pin writes that did not reach the port end the play as well.
    bool StopRequested() const override
    {
        return tarkon::RunStopAsked(m_context) || cablelink::PendingCableFailure() != kCableOk;
    }

private:
    tarkon::ShellContext& m_context;
};

// The cable settings a play keeps for the next (name, key port, ports).
dialogs::CableStart& PlayerCableStart()
{
    static dialogs::CableStart start = dialogs::MakeCableStart(dialogs::CableStartVariant::kPlayer);
    return start;
}


svfplayer::Padding PaddingOf(int length, const unsigned char* data)
{
    svfplayer::Padding p;
    p.length = length;
    if (data && length > 0)
        p.bits.assign(data, data + (length + 7) / 8);
    return p;
}

void Report(tarkon::ShellContext& context, const std::string& file, int result, const svfplayer::SvfPlayer& player)
{
    if (result == 0) {
        if (player.DataCrcRequested()) {
            char text[64];
            std::snprintf(text, sizeof text, "\r\n\tData CRC Calculation: %.8X\r\n", player.DataCrc());
            DisplayMessageBox(context, text);
            DisplayMessage(context, text);
        }
        return;
    }
    if (result == kCableDriverFailed)
        return; // said already
    // Each is what ended the play, and the run: told whole, the file's name
    // with the line.
    std::string text;
    if (result == svfplayer::kPlayZeroLength) {
        text = tarkon::FileMessage("File %s: \r\nDevice is not supported. Cannot continued.\r\n", file);
        DisplayMessageBox(context, text);
    } else if (result == svfplayer::kPlayNoMemory) {
        text = tarkon::FileMessage("File %s:\r\nOUT OF MEMORY.\r\n", file);
    } else {
        text = tarkon::FileMessage("File %s: fail at line#:%d(Check the log file for further details)\r\n", file,
                                   player.LineNumber());
    }
    DisplayMessage(context, text);
    tarkon::NoteRunEnding(context, text, tarkon::EndingLines::kAll);
}

} // namespace

bool tarkon::RunStopAsked(const ShellContext& context)
{
    return context.g_bUserAbort.load() || cablelink::StopAsked();
}

std::string tarkon::FileMessage(const char* format, const std::string& name, int value)
{
    const int n = std::snprintf(nullptr, 0, format, name.c_str(), value);
    std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, name.c_str(), value);
    return text;
}

bool tarkon::CallerPadding(ShellContext& context, const std::string& file, svfplayer::PlayOptions& o, int tirLength,
                           const unsigned char* tirData, int tdrLength, const unsigned char* tdrData, int hirLength,
                           const unsigned char* hirData, int hdrLength, const unsigned char* hdrData)
{
    for (int length : {tirLength, tdrLength, hirLength, hdrLength})
        if (length < 0 || length > svfplayer::kMaxScanBits) {
            DisplayMessage(context, FileMessage("File %s: \r\nThe header or trailer length is out of range.\r\n", file));
            return false;
        }
    o.tir = PaddingOf(tirLength, tirData);
    o.tdr = PaddingOf(tdrLength, tdrData);
    o.hir = PaddingOf(hirLength, hirData);
    o.hdr = PaddingOf(hdrLength, hdrData);
    return true;
}

int tarkon::PlaySvfFile(ShellContext& context, const std::string& file, const svfplayer::PlayOptions& o,
                        const svfplayer::Flavour& flavour, const char* outputFile, int tckDelay, int* compareFailed,
                        const std::function<void(int, const svfplayer::SvfPlayer&)>& report)
{
    if (compareFailed)
        *compareFailed = 0;
    std::unique_ptr<CInterface> cable;
    platform::AtomicFile vectors;
    if (!o.vectorMode) {
        cable = std::make_unique<CInterface>();
        dialogs::CableStart& start = PlayerCableStart();
        start.cable = cable.get();
        start.resetAtStart = o.resetAtStart;
        const int started = dialogs::StartPlayerCable(context, start);
        start.cable = nullptr;
        // Nothing plays on a cable that did not start, whatever the options.
        if (started <= 0)
            return kSvfCableNotStarted;
    } else if (!outputFile || !vectors.Open(outputFile)) {
        const std::string text = FileMessage("File %s: \r\nCannot open to write.\r\n", outputFile ? outputFile : "");
        DisplayMessageBox(context, text);
        DisplayMessage(context, text);
        return svfplayer::kPlayFailed;
    }
    fnSetTCKDelay(tckDelay);

    svfplayer::SvfFile svf;
    if (svf.Open(file, kMaxSvfBytes) != bkit::WholeFile::kRead) {
        DisplayMessage(context, FileMessage("File %s: \r\nCannot open to read.\r\n", file));
        return svfplayer::kPlayFailed;
    }
    fnSetFrequency(o.frequencyKHz);

    std::unique_ptr<svfplayer::PlayerPort> port;
    if (o.vectorMode)
        port = std::make_unique<svfplayer::VectorPort>(vectors.Stream());
    else
        port = std::make_unique<svfplayer::CablePort>(*cable);
    ShellHost host(context);
    svfplayer::SvfPlayer player(*port, host, flavour);
    int result = player.Play(svf, svf.Size(), o);
    if (!o.vectorMode)
        fnSetBufferAcess();
    std::string lost;
    if (!o.vectorMode && cablelink::TakeCableFailure(lost) != kCableOk) {
        DisplayMessage(context, "\r\n" + lost + "\r\n");
        tarkon::NoteRunEnding(context, lost);
        result = kCableDriverFailed;
    } else if (result != 0 && !player.ErrorText().empty()) {
        WriteLogMessage(context, "\r\n" + player.ErrorText() + "\r\n");
    }
    // A play the user stopped is told by the run's abort alone.
    if (result == 0 || result == kCableDriverFailed || !RunStopAsked(context))
        report(result, player);
    if (!o.vectorMode && o.resetAtStart == 1)
        fnDisableNTDriver();
    if (compareFailed)
        *compareFailed = player.CompareFailed() ? 1 : 0;
    if (o.vectorMode && !vectors.Commit()) {
        DisplayMessage(context, FileMessage("File %s: \r\nCannot open to write.\r\n", outputFile));
        if (result == 0)
            result = svfplayer::kPlayFailed;
    }
    return result;
}

int ProcessSVFFile(tarkon::ShellContext& context, const char* svfFile, int tirLength, const unsigned char* tirData,
                   int tdrLength, const unsigned char* tdrData, int hirLength, const unsigned char* hirData,
                   int hdrLength, const unsigned char* hdrData, int twoChain, int useCallerHeaders,
                   int continueOnError, float frequencyMHz, int* compareFailed, int tckDelay,
                   const char* outputFile, const char* vendor, int resetAtStart, int progConnected, int ateMode,
                   int ateQorenLevel, int ateTrstLevel)
{
    const std::string file = svfFile ? svfFile : "";
    if (compareFailed)
        *compareFailed = 0;
    svfplayer::PlayOptions o;
    if (!tarkon::CallerPadding(context, file, o, tirLength, tirData, tdrLength, tdrData, hirLength, hirData,
                               hdrLength, hdrData))
        return svfplayer::kPlayFailed;
    o.vendor = vendor ? vendor : "";
    o.resetAtStart = resetAtStart;
    o.continueOnError = continueOnError != 0;
    o.useCallerHeaders = useCallerHeaders != 0;
    o.twoChainPins = twoChain != 0;
    o.progConnected = progConnected != 0;
    o.vectorMode = ateMode != 0;
    o.vectorQorenLevel = ateQorenLevel;
    o.vectorTrstLevel = ateTrstLevel;
    o.frequencyKHz = frequencyMHz > 0 ? frequencyMHz * 1000 : 1000;
    return tarkon::PlaySvfFile(context, file, o, svfplayer::TarkonFlavour(), outputFile, tckDelay, compareFailed,
                               [&](int result, const svfplayer::SvfPlayer& player) {
                                   Report(context, file, result, player);
                               });
}
