#pragma once

#include <string>

class PromwrightMainWindow;

namespace promwright {

// The "File Settings" dialog without its form: the four places kept in the
// ini file's "Directory" section, as the fields show them, the Browse
// choosers and the checks of OK. Each place is stored as soon as it passed
// its check, in the order working, database, start folder, log file; the
// first refusal is warned of (and logged) and stops OK there.
class FileSettingsModel {
public:
    enum class Place { Database, Start, Working, Log };

    explicit FileSettingsModel(PromwrightMainWindow& window);

    std::string database, start, working, log;

    // The fields from the main window's values.
    void Load();
    std::string& Field(Place place);
    // A Browse button: its chooser opens in the last known folder (the log's
    // at the log file); a pick goes into the field and becomes the last
    // known folder. False when the user cancelled.
    bool Browse(Place place);
    // OK: true when the dialog may close.
    bool Ok();

private:
    bool CheckWorking();
    bool CheckDatabase();
    bool CheckStart();
    bool CheckLog();

    PromwrightMainWindow& m_window;
};

} // namespace promwright
