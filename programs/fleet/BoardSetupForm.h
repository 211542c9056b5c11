#pragma once

#include <string>
#include <vector>

#include "programs/fleet/FleetView.h"

namespace fleet {

class FleetCables;

// A choice box as the dialog shows it: its entries, the chosen one (-1:
// none) and the text in its field.
struct ChoiceList {
    std::vector<std::string> entries;
    int selected = -1;
    std::string text;

    bool Select(const std::string& entry); // exact, or without regard to case
};

// One cable that Auto Detect found.
struct DetectedCable {
    std::string cableType;   // "USB" or "USB2"
    std::string portSetting; // "EzUSB-n" or "FTUSB-n"
    std::string description; // its physical-port text
};

// The Board Setup dialog without its window: the cable type and port boxes
// filled from the attached cables (FleetCables::List), Browse's check of
// the chain file, Auto Detect, and OK's check of the setup, which opens the
// chosen cable as the proof that it is there.
class BoardSetupForm {
public:
    // Closes a USB cable that this program holds open.
    BoardSetupForm(FleetCables& cables, std::string logFile, std::string programDir);

    // The board's setup: preset by the caller, complete after Ok.
    BoardSetup fields;
    ChoiceList cableTypes;
    ChoiceList ports;

    // The boxes as the dialog opens over the preset fields.
    void Open();
    // The cable type box's choice was confirmed: its ports, the first chosen.
    void CableTypeChanged(const std::string& type);
    // The cable type box's text as typed: when it names another cable type
    // than the one whose ports are listed, that type's ports are listed as
    // for a choice from the list. True when the ports changed.
    bool CableTypeTyped(const std::string& text);
    // A file chosen by Browse; false (with the message) when it is no chain file.
    bool Browsed(const std::string& path, std::string& message) const;

    enum class Detected { None, One, Several };
    // Auto Detect: the attached cables into found. None: message says what
    // to do; One: the boxes now show it; Several: the caller lets the user
    // choose one of found and hands it to Choose.
    Detected AutoDetect(std::vector<DetectedCable>& found, std::string& message);
    // A detected cable into the boxes (nothing for an incomplete one).
    void Choose(const DetectedCable& cable);

    // OK with the fields' texts: true when the dialog closes. False keeps it
    // open, with the message for the user.
    bool Ok(const std::string& description, const std::string& file, const std::string& cableType,
            const std::string& port, std::string& message);
    // The window's close box: the cable opened for the check is let go.
    void CloseBox();

private:
    std::vector<std::string> Names(const char* prefix);

    FleetCables& m_cables;
    std::string m_logFile;
    std::string m_programDir;
};

// A file's modification time as the job keeps it ("%m/%d/%y %H:%M:%S",
// local time); empty when the file's status cannot be read.
std::string FileTimeText(const std::string& path);

} // namespace fleet
