#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "programs/tarkon/dialogs/registers/RegisterGrid.h"
#include "widgets/models/HexEdit.h"

class DeviceInfo;
class SVFDataField;
class SvpData;

namespace dialogs {

// The bytes of a TAG memory field as its editor shows them: the rows in
// order, each row's bytes from its last to its first, each bit-reversed.
std::vector<std::uint8_t> TagFieldBytes(SVFDataField& field);

// "TAG Memory Editor " without its window: a device's TAG memory (the E
// field of the Juvo2-type families, the architecture field of the others)
// as bytes in the hex editor, read from a JEDEC file, imported from JEDEC,
// PROM hex, text and raw files, written back into a JEDEC file or saved as
// hex text (mode 0), or handed to the operation engine as fuse data holding
// only that field (mode 2).
class CTagMemoryModel {
public:
    CTagMemoryModel(tarkon::ShellContext& context, widgets::HexEditModel& editor);
    ~CTagMemoryModel();

    int m_nMode = 0;
    std::string m_strDeviceName, m_strDataFile, m_strOutputFile;
    std::unique_ptr<SvpData> m_pFuseData;
    int m_nTagSize = 0;  // bits
    int m_nTagStart = 0; // bytes into the memory
    int m_nEbrNote = 0;
    int m_nEndConfig = 0; // bytes into the memory when the note lies inside it
    std::string m_strCurrentFile = "noname";

    EditorButtons buttons;
    ChoiceBox device;
    std::string caption;
    bool startShown = false; // the TAG start label, edit and Apply
    std::string startText;

    void OnInitDialog();
    void OnBrowse(const std::string& path);
    void OnRead();
    void OnImport(const std::string& path);
    void OnApply(const std::string& text);
    // Write or Program: true when the dialog ends with OK.
    bool OnOK();
    void OnSaveAs(const std::string& path);
    // The window goes: the device chosen gets its database lengths back.
    void OnDestroy();
    std::string SaveAsFilter() const;

    // The editor's bytes; the marks the last Read set.
    widgets::HexEditModel& Editor() { return m_editor; }

private:
    DeviceInfo* SelectedDevice() const;
    int TagSizeOf(const DeviceInfo& device) const;
    // The bytes a file gives, without the size rule; false after its message.
    bool FileBytes(const std::string& path, DeviceInfo& device, bool import, std::vector<std::uint8_t>& bytes,
                   std::unique_ptr<SvpData>* fuseData);
    // Padded or cut to limit bytes; false when the user keeps the longer file.
    bool Sized(std::vector<std::uint8_t>& bytes, std::size_t limit, std::uint8_t padding);
    // The TAG field made anew from the bytes (the field rule of the family).
    void PutField(SvpData& data, const DeviceInfo& device, const std::vector<std::uint8_t>& bytes) const;
    // Write's first step: the editor's bytes up to the memory's size; false
    // for an empty editor or when the user keeps the longer one.
    bool EditorBytes(std::vector<std::uint8_t>& bytes);
    bool Write(const std::string& target, const std::vector<std::uint8_t>& bytes, DeviceInfo& device);

    tarkon::ShellContext& m_context;
    widgets::HexEditModel& m_editor;
    // The database record an enciphered file resized, given back its own
    // lengths by the next Browse and on closing.
    DeviceInfo* m_pResized = nullptr;
};

} // namespace dialogs
