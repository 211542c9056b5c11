#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CInterface;

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// Who starts the cable: the SVF player before a live play, or the Cable
// Signal Tests dialog when it opens and on its Apply and Power Check buttons.
enum class CableStartVariant { kPlayer, kSignalTest };

// The "VCC Status" indicator states of the signal-test dialog.
inline constexpr int kLedOff = 0;
inline constexpr int kLedOn = 16;

// The starter's values. The player keeps them in its context from play to
// play (cable name, key port flag, port pair) and lends its cable object;
// the dialog starts from 0x378/0x379 each time and owns a cable object that
// every start replaces.
struct CableStart {
    CableStartVariant variant = CableStartVariant::kPlayer;
    std::string cableName = "BRENVOK";
    bool keyPort = false;
    uint16_t lptOutputPort = 0x378;
    uint16_t lptInputPort = 0x379;
    int resetAtStart = 1;                 // player: 1 full check, else the lighter one
    CInterface* cable = nullptr;          // player: its cable object (borrowed)
    std::unique_ptr<CInterface> ownCable; // dialog: replaced at each start
    std::function<void(int)> led;         // dialog: the indicator
};
CableStart MakeCableStart(CableStartVariant variant);

// Turns "Port and Cable Setting" into cable engine settings and proves that
// a cable answers: 1 ready, 0 not (the user has been told).
int StartCable(tarkon::ShellContext& context, CableStart& start);

// The player's form: StartCable with the player variant.
int StartPlayerCable(tarkon::ShellContext& context, CableStart& player);

} // namespace dialogs
