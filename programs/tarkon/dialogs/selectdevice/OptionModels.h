#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BScanParser;
class DeviceList;
class MDROption;

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// One entry of the Device Support List: a family, a device or a package
// ("type---part-order number").
struct SupportNode {
    std::string text;
    std::vector<SupportNode> children;
};
// Every family the database does not hide, with its devices and packages.
std::vector<SupportNode> DeviceSupportTree(const DeviceList* database);

// The data size of a user flash PROM file in bytes, measured in memory: the
// image of an Intel, Motorola or Tektronix hex file, one byte for every
// two characters of a ".txt"/".mem" file that are not white space, else
// the file's size; 0 when the file cannot be read or converted.
std::uint64_t MeasurePromFile(const std::string& path);
// The text form's count alone, for a text already read.
std::uint64_t MeasurePromText(const char* text, std::size_t size);

// "User FLASH Options": the PROM file of a device's user flash and the
// block range it is meant for.
class UserFlashModel {
public:
    explicit UserFlashModel(tarkon::ShellContext& context) : m_context(context) {}

    std::string m_strPromFile;
    int m_nStartEBR = 0, m_nEndEBR = 0;
    std::uint64_t m_nFileSize = 0;
    std::string shownFile; // the file name field

    static constexpr std::uint64_t kMostBytes = 1000000;
    void OnInitDialog();
    // The file chosen in the open dialog.
    void OnBrowse(const std::string& path);
    // The two block lists' selections (-1: none).
    bool OnOK(int startSelection, int endSelection);

private:
    bool Fail(const std::string& text);
    tarkon::ShellContext& m_context;
};

// One pin the GPIO page offers: its port name (upper case), "Pin Name: "
// and the pin, "Index: " and its boundary-register position.
struct GpioPin {
    std::string port, pinName, index;
};

// "Select GPIO Options" of the Kelmix options: PROGRAMN driven through a
// GPIO pin of the device's BSDL file or the cable's qorEN signal, TRST
// use, the I/O state and a delay, stored into the MDR option on Apply with
// the I/O program vectors of the device's boundary-scan length.
class MdrGpioPageModel {
public:
    explicit MdrGpioPageModel(tarkon::ShellContext& context);
    ~MdrGpioPageModel();

    std::string m_strBsdlFile;
    int m_nBoundaryLength = 0;
    int m_nPackagePins = 0;
    bool m_bModified = false;
    int m_nDelay = 2;
    std::string m_strProgramnPin, m_strIOState;
    bool m_bUseGpio = true, m_bUseTrst = false;

    std::vector<GpioPin> pins;
    int pinSelection = -1;
    std::vector<std::string> states;
    int stateSelection = -1;
    std::string delayText;
    // The options dialog's change flag, told with every SetModified.
    std::function<void(bool)> setModified;

    // The launcher's presets from the option and the device.
    void Preset(const MDROption& option, int boundaryLength, int packagePins);
    // False when a message ended the page as cancelled.
    bool OnInitDialog();
    bool OnBrowse(const std::string& path);
    void OnUseGpio();
    void OnUseQorEN();
    void OnSelectPin(int i);
    void OnSelectIOState(int i);
    void OnUseTrst(bool on);
    // Whether the options dialog's Apply is to be enabled by the new text.
    bool OnChangeDelay(const std::string& text);
    // Stores the page into option (null: nothing stored); false in qorEN
    // mode and without a BSDL file.
    bool OnApply(MDROption* option);
    void SetModified(bool modified);

    // "0x" and the I/O program vector of a boundary-scan length; empty for
    // a length without one.
    static std::string IoProgramVector(int boundaryLength);
    static constexpr const char* kQorEN = "QorEN";

private:
    bool ReadBsdl(const std::string& path, bool anyType, std::unique_ptr<BScanParser>& parser,
                  std::vector<GpioPin>& listed);
    bool Fail(const std::string& text);

    tarkon::ShellContext& m_context;
    std::unique_ptr<BScanParser> m_pParser;
};

// The levels of a stored boundary-scan vector ("0x" and hexadecimal
// digits), one per cell, cell 0 the least significant bit.
std::vector<int> VectorCells(const std::string& vector, int length);

// "Bitstream Data File Options" without its window: the working MDR
// option the pages edit, the copy from before the first change, Apply and
// Done. The owner hears 1 after Apply and 2 when the user is done.
// Page 2, the Custom GPIO Editor: an I/O vector page whose window lives in
// the generators' windows; the dialog primes it and has it store itself.
class CustomGpioPage {
public:
    virtual ~CustomGpioPage() = default;
    // From the working option (BSDL file, PROGRAMN, I/O state, the stored
    // vectors) with page 1's boundary length.
    virtual void Prime(const MDROption& option, int boundaryLength) = 0;
    // Whether the page has been shown (its grid made).
    virtual bool Shown() const = 0;
    virtual void Show() = 0;
    // Its vector with the PROGRAMN pin at level "L" or "H"; false when the
    // page refuses.
    virtual bool Store(const std::string& level) = 0;
    virtual std::string VectorText() const = 0;
    virtual std::string MaskText() const = 0;
    virtual std::string LvdsText() const = 0;
    // Called when the user changes the page; the dialog sets it.
    std::function<void()> onChange;
};

class BitstreamOptionsModel {
public:
    explicit BitstreamOptionsModel(tarkon::ShellContext& context);
    ~BitstreamOptionsModel();

    std::unique_ptr<MDROption> working, backup;
    bool modified = false;
    MdrGpioPageModel* gpioPage = nullptr; // page 1, borrowed
    CustomGpioPage* editorPage = nullptr; // page 2, borrowed; none: page 1 alone
    std::function<void(int)> notify;

    void SetModified(bool on);
    // Leaving page 1 for another: false keeps the user on it.
    bool LeaveGpioPage();
    // Apply: false leaves everything as it was.
    bool Apply();
    // Done: true when the dialog closes.
    bool Done();

private:
    bool ApplyPages();
    tarkon::ShellContext& m_context;
};

} // namespace dialogs
