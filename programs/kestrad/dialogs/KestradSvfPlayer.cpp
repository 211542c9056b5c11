/*
 * Turns the caller's arguments into play options, hands them to the shared player and reports how
 * the play ended. The chain padding is taken over first, and a failure there ends the call before
 * anything is played. Report runs as the player's callback, where the line number, data CRC and
 * error text can still be read from it.
 */
#include "programs/kestrad/dialogs/KestradSvfPlayer.h"

#include <cstdio>
#include <string>

#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ProcessSVFFile.h"

namespace {

constexpr int kUnrecognizable = -7;

// A successful play is silent unless the file asked for a data CRC. A failure picks its text by
// result code and is also noted as the ending of the run.
void Report(tarkon::ShellContext& context, const std::string& file, int result, const svfplayer::SvfPlayer& player)
{
    if (result == 0) {
        if (player.DataCrcRequested()) {
            char text[64];
            // The CRC is padded to eight hex digits, so 0x1A2B prints as 00001A2B.
            std::snprintf(text, sizeof text, "\r\n\tData CRC Calculation: %.8X\r\n", player.DataCrc());
            DisplayMessageBox(context, text);
            DisplayMessage(context, text);
        }
        return;
    }
    std::string text;
    // Stays true only for the two device errors, which also get a message box; the other failures
    // go to the message output alone.
    bool shown = true;
    if (result == kUnrecognizable) {
        text = tarkon::FileMessage("File %s: \r\nDevice is unrecognizable. Cannot continued.\r\n", file);
    } else if (result == svfplayer::kPlayZeroLength) {
        text = tarkon::FileMessage("File %s: \r\nDevice is not supported. Cannot continued.\r\n", file);
    } else if (result == svfplayer::kPlayNoMemory) {
        text = tarkon::FileMessage("File %s:\r\nOUT OF MEMORY.\r\n", file);
        shown = false;
    } else {
        text = tarkon::FileMessage("File %s: fail at line#:%d(Check the log file for further details)\r\n", file,
                                   player.LineNumber());
        shown = false;
    }
    if (shown)
        DisplayMessageBox(context, text);
    DisplayMessage(context, text);
    // What ended the play ends a command-line run's last line, with the
    // player's own words under it.
    tarkon::NoteRunEnding(context, text, tarkon::EndingLines::kAll);
    if (!player.ErrorText().empty())
        tarkon::NoteRunCause(context, player.ErrorText());
}

} // namespace

int kestrad::ProcessSVFFile(tarkon::ShellContext& context, const char* svfFile, int tirLength,
                            const unsigned char* tirData, int tdrLength, const unsigned char* tdrData, int hirLength,
                            const unsigned char* hirData, int hdrLength, const unsigned char* hdrData, int qorenSetup,
                            int continueOnError, float frequencyMHz, int* errorSeen, int tckDelay, const char* vendor,
                            int startReset)
{
    const std::string file = svfFile ? svfFile : "";
    // Cleared before the first possible return, so the caller never reads a stale flag even when
    // the padding is refused.
    if (errorSeen)
        *errorSeen = 0;
    svfplayer::PlayOptions o;
    if (!tarkon::CallerPadding(context, file, o, tirLength, tirData, tdrLength, tdrData, hirLength, hirData,
                               hdrLength, hdrData))
        return svfplayer::kPlayFailed;
    o.vendor = vendor ? vendor : "";
    o.resetAtStart = startReset ? 1 : 0;
    o.continueOnError = continueOnError != 0;
    // Makes the player use the headers and trailers that CallerPadding was given above.
    o.useCallerHeaders = true;
    o.twoChainPins = qorenSetup != 0;
    // The player takes kHz: 2.5 MHz becomes 2500, while zero or a negative value gives 1000.
    o.frequencyKHz = frequencyMHz > 0 ? frequencyMHz * 1000 : 1000;
    return tarkon::PlaySvfFile(context, file, o, svfplayer::KestradFlavour(), nullptr, tckDelay, errorSeen,
                               [&](int result, const svfplayer::SvfPlayer& player) {
                                   Report(context, file, result, player);
                               });
}
