#pragma once

#include <QAbstractScrollArea>
#include <QColor>

#include <cstdint>
#include <vector>

#include "widgets/models/HexEdit.h"

namespace widgets {

// The clipboard of the hex editor: raw bytes under the suite's own MIME
// type, beside plain text for other programs.
class QtHexClipboard : public HexClipboard {
public:
    static const char* const BinaryMime; // "application/x-tarkon-binarydata"
    void Put(const std::vector<std::uint8_t>& bytes, bool binary) override;
    bool Take(std::vector<std::uint8_t>& bytes) override;
    static bool CanPaste();
};

// The byte editor: address, hexadecimal and character columns painted
// from the model; keys, typing, mouse selections and the clipboard
// commands go to the model.
class CHexEditCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CHexEditCtrl(QWidget* parent = nullptr);

    HexEditModel& Model() { return m_model; }
    void SetData(const std::uint8_t* bytes, int count, int position);
    int GetData(std::uint8_t* out, int size) const { return m_model.GetData(out, size); }
    int GetDataLength() const { return m_model.GetDataLength(); }
    void SetOptions(bool address, bool hex, bool chars, bool wideAddress);
    void SetBytesPerRow(int count);
    void SetMarkPosition(int index);
    void SetEditLimit(int index);
    void UpdateScrollBars();
    // Lays out again after a change of columns.
    void Refresh() { Changed(); }
    void EnsureVisible(int index);
    bool IsRowAddress(const std::string& text) const { return m_model.IsRowAddress(text); }
    bool IsSelection() const { return m_model.IsSelection(); }
    std::pair<int, int> GetSel() const { return m_model.GetSel(); }
    bool CanPaste() const { return QtHexClipboard::CanPaste(); }
    bool CanUndo() const { return m_model.CanUndo(); }

    virtual void Copy();
    virtual void Cut();
    virtual void Paste();
    virtual void SelectAll();
    virtual void Undo() {}
    void Clear();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool) override { return false; } // Tab is a key of its own here

private:
    void Changed();
    void SyncScroll();
    QColor ByteColour(int index) const;

    HexEditModel m_model;
    QtHexClipboard m_clipboard;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_syncing = false;
};

// The stand-in of the separately installed byte-editor control: its eight
// properties and its data method go to an in-process byte editor.
class CHexEdit : public QWidget {
    Q_OBJECT
public:
    explicit CHexEdit(QWidget* parent = nullptr);
    CHexEditCtrl& Editor() { return *m_editor; }
    // 1 address, 2 hexadecimal, 3 characters, 4 wide addresses (flags);
    // 5 mark, 6 edit limit, 7 bytes per row, 8 current byte (numbers).
    bool GetBoolProperty(int id) const;
    void SetBoolProperty(int id, bool value);
    short GetShortProperty(int id) const;
    void SetShortProperty(int id, short value);
    // Method 9: the bytes to show; 0, or a negative code for bad arguments.
    long SetBytes(const std::uint8_t* bytes, long count);
    static constexpr long InvalidArgument = static_cast<long>(0x80070057);

private:
    CHexEditCtrl* m_editor;
    bool m_flags[4] = {true, true, true, true};
};

} // namespace widgets
