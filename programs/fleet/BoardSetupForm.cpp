/*
 * Keeps the choices of a form that gives a board its file, cable type and USB port. Open fills
 * both lists from the stored fields and the cables found, and changing the type or detecting a
 * cable rebuilds the port list. Ok writes the entries back to the fields and opens the chosen
 * cable, which then stays open after the form. The cable list in m_cables is shared by these steps
 * and is as fresh as the last Search, so each of them searches before it reads the list.
 */
#include "programs/fleet/BoardSetupForm.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <ctime>

#include "cable/CableSetting.h"
#include "programs/fleet/FleetCables.h"

namespace fleet {

namespace {

constexpr const char* kEzUsb = "EzUSB-";
constexpr const char* kFtUsb = "FTUSB-";
// The one result of opening a cable that makes Ok refuse.
constexpr int kLibraryFailed = -78;

// The first entry is the type that Open starts from.
const std::vector<std::string> kCableTypes = {"USB", "USB2"};

bool Same(const std::string& a, const std::string& b)
{
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return ::strncasecmp(text.c_str(), prefix, std::char_traits<char>::length(prefix)) == 0;
}

std::string Upper(std::string text)
{
    // toupper is undefined for negative values, so each char goes through unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Looks for an exact match before one that ignores case, so an exact entry wins wherever it
// stands. With USB and USB2, "usb2" selects index 1 and the text becomes "USB2". If nothing
// matches, selection and text stay as they were.
bool ChoiceList::Select(const std::string& entry)
{
    // A job written after a run holds its texts in lower case: they still
    // name the entry they were made from.
    int found = -1;
    for (size_t i = 0; i < entries.size() && found < 0; ++i)
        if (entries[i] == entry)
            found = static_cast<int>(i);
    for (size_t i = 0; i < entries.size() && found < 0; ++i)
        if (Same(entries[i], entry))
            found = static_cast<int>(i);
    if (found < 0)
        return false;
    selected = found;
    text = entries[static_cast<size_t>(found)];
    return true;
}

// Local time in 17 characters, or an empty text when the file cannot be read by stat.
std::string FileTimeText(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    std::tm local {};
    localtime_r(&st.st_mtime, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%m/%d/%y %H:%M:%S", &local);
    return buffer;
}

BoardSetupForm::BoardSetupForm(FleetCables& cables, std::string logFile, std::string programDir)
    : m_cables(cables), m_logFile(std::move(logFile)), m_programDir(std::move(programDir))
{
    if (m_cables.UsbOpen())
        m_cables.CloseUsb();
}

// Reads the list of the last Search and does not search itself.
std::vector<std::string> BoardSetupForm::Names(const char* prefix)
{
    std::vector<std::string> names;
    for (const UsbCableEntry& e : m_cables.List())
        if (StartsWith(e.name, prefix))
            names.push_back(e.name);
    return names;
}

void BoardSetupForm::Open()
{
    m_cables.Search();
    // USB is preset; a stored type that is not in the list leaves it so, because a failed Select
    // changes nothing.
    cableTypes = {kCableTypes, 0, kCableTypes[0]};
    if (!fields.cable.empty())
        cableTypes.Select(fields.cable);
    ports = {};
    if (Same(fields.cable, "USB2")) {
        ports.entries = Names(kFtUsb);
    } else {
        ports.entries = Names(kEzUsb);
        // With no EzUSB cable attached but an FTUSB one present, its names are offered and the
        // type follows to USB2, so that type and ports agree.
        if (ports.entries.empty()) {
            ports.entries = Names(kFtUsb);
            if (!ports.entries.empty())
                cableTypes.Select("USB2");
        }
    }
    if (ports.entries.empty()) {
        ports.entries = {"EzUSB-0"};
        ports.Select("EzUSB-0");
    } else if (fields.port.empty() || !ports.Select(fields.port)) {
        // A board without a port yet is offered the first one.
        ports.Select(ports.entries.front());
    }
}

void BoardSetupForm::CableTypeChanged(const std::string& type)
{
    cableTypes.Select(type);
    m_cables.Search();
    const bool ftdi = Same(type, "USB2");
    ports = {};
    ports.entries = Names(ftdi ? kFtUsb : kEzUsb);
    if (ports.entries.empty())
        ports.entries = {ftdi ? "FTUSB-0" : "EzUSB-0"};
    ports.Select(ports.entries.front());
}

// True only when the text names another listed type. While USB is selected, "usb" changes nothing
// and "US" matches nothing; "usb2" switches and rebuilds the ports.
bool BoardSetupForm::CableTypeTyped(const std::string& text)
{
    const bool listed = cableTypes.selected >= 0 && static_cast<size_t>(cableTypes.selected) < cableTypes.entries.size();
    if (listed && Same(cableTypes.entries[static_cast<size_t>(cableTypes.selected)], text))
        return false;
    for (const std::string& entry : cableTypes.entries)
        if (Same(entry, text)) {
            CableTypeChanged(entry);
            return true;
        }
    return false;
}

// An empty path gives false with no message, as after a cancelled chooser. Case does not matter,
// so top.xcf is accepted.
bool BoardSetupForm::Browsed(const std::string& path, std::string& message) const
{
    if (!path.empty() && Upper(path).find(".XCF") == std::string::npos) {
        message = "XCF Source File is not valid\r\n";
        return false;
    }
    return !path.empty();
}

BoardSetupForm::Detected BoardSetupForm::AutoDetect(std::vector<DetectedCable>& found, std::string& message)
{
    found.clear();
    m_cables.Search();
    // EzUSB cables come first in the result. Comparing prefix with kEzUsb by pointer works because
    // the loop runs over these very constants.
    for (const char* prefix : {kEzUsb, kFtUsb})
        for (const UsbCableEntry& e : m_cables.List())
            if (StartsWith(e.name, prefix))
                found.push_back({prefix == kEzUsb ? "USB" : "USB2", e.name, e.port});
    if (found.empty()) {
        message = cablelink::TextUsbDriver({"No EZ-USB or FTDI cable is attached to this computer."});
        return Detected::None;
    }
    // A single cable is taken at once. With several the form is left alone, and the caller passes
    // one of them to Choose.
    if (found.size() == 1) {
        Choose(found.front());
        return Detected::One;
    }
    return Detected::Several;
}

void BoardSetupForm::Choose(const DetectedCable& cable)
{
    if (cable.cableType.empty() || cable.portSetting.empty())
        return;
    // The type goes first, because it rebuilds the port list and would undo a port selected before
    // it.
    CableTypeChanged(cable.cableType);
    ports.Select(cable.portSetting);
}

bool BoardSetupForm::Ok(const std::string& description, const std::string& file, const std::string& cableType,
                        const std::string& port, std::string& message)
{
    // Stored before the checks, so a refused form still keeps what was entered.
    fields.ref = description;
    fields.file = file;
    if (file.empty()) {
        message = "Please Select Project Setting File.\r\n";
        return false;
    }
    // If the file's time cannot be read, the time stored before is kept.
    if (const std::string time = FileTimeText(file); !time.empty())
        fields.fileTime = time;
    fields.cable = cableType;
    if (cableType != "USB" && cableType != "USB2")
        return true;
    m_cables.Search();
    fields.port = port;
    // Cleared first, so a port missing from the new list does not keep the id of an earlier cable.
    fields.portId.clear();
    for (const UsbCableEntry& e : m_cables.List())
        if (Same(e.name, port))
            fields.portId = e.port;
    if (m_cables.Open(cableType, port, m_logFile, m_programDir) == kLibraryFailed) {
        message = "Error detecting qorDOWNLOAD USB cable.\r\n\r\nIf you recently plugged in the cable, please wait a "
                  "few seconds and try again.\r\nThis will give the operating system time to recognize the cable "
                  "and load the driver.\r\n";
        return false;
    }
    // The cable stays open until the run lets go of it; its lock does not
    // keep a child that starts meanwhile waiting.
    m_cables.ReleaseLock();
    return true;
}

// Leaving the form by its close box lets go of a USB cable that is still open.
void BoardSetupForm::CloseBox()
{
    if (m_cables.UsbOpen())
        m_cables.CloseUsb();
}

} // namespace fleet
