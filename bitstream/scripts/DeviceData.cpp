// The context a script runs in: device parameters, data buffers from fuse
// data and ISC files, captured TDO bytes and the data image with its CRC.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "base/Crc.h"
#include "base/WholeFile.h"
#include "bitstream/scripts/ScriptText.h"
#include "bitstream/scripts/XfpCodec.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

// Gathers the data a script can refer to and records the bytes it produces. Device parameters
// registered by a caller sit in two tables as plain pointers, so the variables must outlive their
// use here; values computed from a DeviceInfo go into m_parameters, where the interpreter's
// assignments look names up. SetISCData and LoadISCFile both create named buffers through
// InsertData, fill them row by row and call Reset once a buffer is complete. Output takes the
// opposite path: WriteDataToImage feeds a byte to the CRC and appends it to m_dataImage in the
// same step, which keeps the two in agreement.
bool XfpCodec::AddDeviceParameter(BVariable* variable)
{
    if (variable == nullptr)
        return false;
    // emplace leaves an existing entry alone: a second variable with the same name gives false and
    // the first one stays registered.
    return m_deviceParameters.emplace(xfp::AsString(variable->GetName()), variable).second;
}

// The const table is separate from the other one, so one name can stand in both, and a lookup has
// to pick the matching getter.
bool XfpCodec::AddConstDeviceParameter(const BVariable* variable)
{
    if (variable == nullptr)
        return false;
    return m_constDeviceParameters.emplace(xfp::AsString(variable->GetName()), variable).second;
}

// Hands back the registered pointer itself, so a change made through it reaches the caller's own
// variable. An unknown name gives null.
BVariable* XfpCodec::GetDeviceParameter(const BCString& name)
{
    const auto it = m_deviceParameters.find(xfp::AsString(name));
    return it != m_deviceParameters.end() ? it->second : nullptr;
}

const BVariable* XfpCodec::GetConstDeviceParameter(const BCString& name) const
{
    const auto it = m_constDeviceParameters.find(xfp::AsString(name));
    return it != m_constDeviceParameters.end() ? it->second : nullptr;
}

// Turns the device's figures into named script parameters. The ID code is stored twice as four raw
// bytes: 0x12345678 becomes 12 34 56 78 in plain order and 1E 6A 2C 48 in flipped order.
void XfpCodec::AddDeviceInfoParameter(const DeviceInfo& device)
{
    const uint32_t id = device.GetjtagDeviceID();
    std::string idBytes, flipped;
    for (int shift = 24; shift >= 0; shift -= 8)
        idBytes.push_back(static_cast<char>((id >> shift) & 0xFF));
    // Bit 0 of the ID code first, as the most significant bit of byte 0.
    for (int byte = 0; byte < 4; ++byte)
        flipped.push_back(static_cast<char>(BObject::Flip(static_cast<unsigned char>((id >> (8 * byte)) & 0xFF))));

    const uint32_t rows = device.GetAddressLength();
    const int width = device.GetBitstreamColWidth();
    // Bit 23 is set and the low 23 bits hold the row count, masked so that a large count cannot
    // spill into the flag. With 1000 rows (0x3E8) the value is 0x8003E8 and the text "8003E8".
    const uint32_t increment = 0x800000u | (rows & 0x7FFFFFu);
    // Six hex digits and the terminator fit, because the three parts are each masked to one byte
    // and print as exactly two digits.
    char incrementText[8];
    std::snprintf(incrementText, sizeof incrementText, "%.2X%.2X%.2X", (increment >> 16) & 0xFF,
                  (increment >> 8) & 0xFF, increment & 0xFF);

    std::vector<std::unique_ptr<BVariable>> made;
    made.push_back(std::make_unique<BVariable>(BCString("__FLIP_IDCODE__"), BCString(flipped)));
    made.push_back(std::make_unique<BVariable>(BCString("__IDCODE__"), BCString(idBytes)));
    made.push_back(std::make_unique<BVariable>(BCString("__ROW_LENGTH__"), static_cast<int>(rows)));
    made.push_back(std::make_unique<BVariable>(BCString("__EMB_LENGTH__"), static_cast<int>(device.GetARCHRow())));
    made.push_back(std::make_unique<BVariable>(BCString("__DATA_LENGTH__"), width));
    // Rounded up to whole bytes, while the next entry rounds down: a width of 1083 bits gives 136
    // here and 135 there.
    made.push_back(std::make_unique<BVariable>(BCString("__DATA_LENGTH_BYTE__"), (width + 7) / 8));
    made.push_back(std::make_unique<BVariable>(BCString("__DATA_LENGTH_BYTE_NON_ADJUSTED__"), width / 8));
    made.push_back(std::make_unique<BVariable>(BCString("__WRITE_INC_ROW_LENGTH__"), BCString(incrementText)));
    // A later device's values replace an earlier one's.
    for (auto& variable : made) {
        // The name has to be read before the variable is moved into the table by the next
        // statement.
        m_parameters.erase(xfp::AsString(variable->GetName()));
        InsertParameter(m_parameters, std::move(variable));
    }
}

// Drops the previous capture and its read position even when the new data is empty. Returns 1 if
// there are bytes to read and 0 if not.
int XfpCodec::SetTDODataVec(const std::vector<unsigned char>& data)
{
    m_tdoData.clear();
    m_tdoCursor = 0;
    if (data.empty())
        return 0;
    m_tdoData = data;
    return 1;
}

// Makes one buffer per field. An error ends the import at once, and the fields stored before it
// remain in the table.
int XfpCodec::SetISCData(const SvpData& data)
{
    for (int i = 0; i < data.GetDataFieldCount(); ++i) {
        SVFDataField* field = data.GetDataField(i);
        if (field == nullptr)
            return WriteError(kErrNullField, nullptr);
        const char* name = field->GetFieldName() != nullptr ? field->GetFieldName() : "";
        auto owned = std::make_unique<XFPBuffer>();
        // Taken before ownership moves to the table, because the rows are added only after the
        // insertion.
        XFPBuffer* buffer = owned.get();
        if (!InsertData(name, std::move(owned)))
            return WriteError(kErrDatastream, name);
        // Rows are numbered from 1 here, unlike the fields, which are numbered from 0.
        for (int n = 1; n <= field->GetRowCount(); ++n) {
            const BByteBuffer* row = field->GetRow(n);
            if (row == nullptr)
                return WriteError(kErrNullField, nullptr);
            std::string bytes;
            for (int b = 0; b < row->GetDataSize(); ++b)
                bytes.push_back(static_cast<char>(row->ReadData(b)));
            buffer->NewRow(BCString(bytes));
        }
        buffer->Reset();
    }
    return 0;
}

// Reads the text line by line. The lines "data NAME (", "0A1B," and "2C3D)" give a buffer NAME
// with the rows 0A 1B and 2C 3D.
int XfpCodec::LoadISCFile(const BCString& fileName)
{
    std::string text;
    if (bkit::ReadRegularFile(fileName.c_str(), text, bkit::kMaxDataFile) != bkit::WholeFile::kRead)
        return WriteError(kErrIscFile, fileName.c_str());
    std::istringstream in(text);
    XFPBuffer* block = nullptr;   // the buffer of the open data block
    std::string row;
    bool collecting = false;
    // The flag, not the row's length, tells whether a row is open. A lone ',' therefore stores an
    // empty row, while a ')' directly after a completed row adds nothing.
    const auto storeRow = [&] {
        if (collecting && block != nullptr)
            block->NewRow(BCString(row));
        row.clear();
        collecting = false;
    };
    // Hex digits up to the first ',' join the row; a ',' completes it.
    const auto addRowData = [&](const std::string& text) {
        const std::size_t comma = text.find(',');
        const std::string digits = xfp::TrimRight(std::string_view(text).substr(0, comma));
        collecting = true;
        // Digits are taken in pairs, high half first.
        for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
            row.push_back(static_cast<char>((xfp::HexValue(digits[i]) << 4) | xfp::HexValue(digits[i + 1])));
        if (comma != std::string::npos)
            storeRow();
    };
    const auto isControlLine = [](const std::string& text) {
        return xfp::Contains(text, "repeat") || xfp::Contains(text, "initialize") || xfp::Contains(text, "terminate");
    };
    // A line inside a data block: row data, or the block's closing ')'.
    const auto blockLine = [&](std::string text) {
        // Needs an open block, since the closing branch uses it without a test; both callers see
        // to that. Clearing it afterwards makes the loop ignore lines up to the next "data ".
        if (const std::size_t close = text.find(')'); close != std::string::npos) {
            // The data in front of the closing ')' belongs to the last row.
            std::string last = text.substr(0, close);
            if (const std::size_t open = last.find('('); open != std::string::npos)
                last = last.substr(open + 1);
            if (!xfp::Trim(last).empty() && !isControlLine(last))
                addRowData(xfp::Trim(last));
            storeRow();
            block->Reset();
            block = nullptr;
            return;
        }
        if (const std::size_t open = text.find('('); open != std::string::npos) {
            text = text.substr(open + 1);
            if (xfp::Trim(text).empty())
                return;
        }
        if (!isControlLine(text))
            addRowData(text);
    };
    std::string line;
    while (std::getline(in, line)) {
        if (const std::size_t comment = line.find("--"); comment != std::string::npos)
            line.erase(comment);
        line = xfp::Trim(line);
        if (line.empty())
            continue;
        if (const std::size_t data = line.find("data "); data != std::string::npos) {
            // A row still open belongs to the previous block, so it must be stored before the
            // block pointer changes.
            storeRow();
            const std::string tail = line.substr(data + 5);
            const std::size_t open = tail.find('(');
            const std::string name = open == std::string::npos ? std::string() : xfp::Trim(tail.substr(0, open));
            auto owned = std::make_unique<XFPBuffer>();
            block = owned.get();
            if (!InsertData(name, std::move(owned)))
                return WriteError(kErrDatastream, name.c_str());
            // Data on the line that opens the block (a one-line block) is kept.
            if (open != std::string::npos && !xfp::Trim(tail.substr(open + 1)).empty())
                blockLine(tail.substr(open + 1));
            continue;
        }
        if (block != nullptr)
            blockLine(line);
    }
    // Keeps the last row of a text that ends without a closing ')'.
    storeRow();
    return 0;
}

// Appends exactly count bytes, or none if count is zero or negative. Count 4 with the bytes AA 01
// writes AA 01 01 01; a longer string is cut to its first count bytes.
int XfpCodec::WriteDataToImage(int count, const std::string& bytes)
{
    // Without this test there would be no last byte to repeat, and size() - 1 would wrap around.
    if (bytes.empty())
        return 0;
    for (int i = 0; i < count; ++i) {
        // Past the end of the bytes, the last byte stands in.
        const auto byte =
            static_cast<unsigned char>(bytes[std::min(static_cast<std::size_t>(i), bytes.size() - 1)]);
        CalculateTransmissionCRC(byte);
        m_dataImage.push_back(byte);
    }
    return 0;
}

void XfpCodec::CalculateTransmissionCRC(unsigned char byte)
{
    // CRC-16/UMTS, held reflected: the reflected 0xA001 register fed with
    // each byte's bits reversed.
    m_transmissionCrc = get_crc_16(m_transmissionCrc, &byte, 1, true);
}

void XfpCodec::PrintData() const
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (const auto& [name, buffer] : m_data) {
        std::cout << "Data Name : " << name << "\n";
        for (int i = 0; i < buffer->GetNumberOfRows(); ++i) {
            std::string line = "h";
            for (const char c : xfp::AsString(*buffer->GetRowAt(i))) {
                // The unsigned value keeps bytes from 0x80 upwards from giving a negative index
                // into the digit table.
                const auto v = static_cast<unsigned char>(c);
                line.push_back(kDigits[v >> 4]);
                line.push_back(kDigits[v & 0xF]);
            }
            std::cout << line << "\n";
        }
    }
}

void XfpCodec::PrintParameters(const XFPParameterTable& table)
{
    std::cout << "Print Parameters \n";
    for (const auto& [name, variable] : table) {
        std::cout << name << " = ";
        switch (variable->GetBVariableType()) {
        case BVariable::BV_CHAR:
            std::cout << variable->GetChar();
            break;
        case BVariable::BV_INT:
            std::cout << variable->GetInteger();
            break;
        case BVariable::BV_LONG:
            std::cout << variable->GetLong();
            break;
        case BVariable::BV_ULONG:
            std::cout << variable->GetUnsignedLong();
            break;
        case BVariable::BV_FLOAT:
            std::cout << variable->GetFloat();
            break;
        case BVariable::BV_DOUBLE:
            std::cout << variable->GetDouble();
            break;
        // Remaining types print as C strings, so a byte stream is shown only up to its first 0x00.
        default:
            std::cout << variable->GetString().c_str();
            break;
        }
        std::cout << "\n";
    }
    std::cout << "\n";
}
