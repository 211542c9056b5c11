#pragma once

// What a STAPL run tells the outside world: its message lines (NOTE, PRINT,
// EXPORT and error reports), the SVF-style trace of what it does on the
// chain, and exported values. Programs implement it over their own sinks.

#include <cstdint>
#include <string>

namespace stapl {

class Output {
public:
    virtual ~Output() = default;
    // One message line, "\r\n" included.
    virtual void Message(const std::string& text) = 0;
    // Trace text (lines end in "\n"), written only while the trace is on.
    virtual void Trace(const std::string& text) { (void)text; }
    // An EXPORT statement's key and value, after its message line.
    virtual void Export(const std::string& key, int32_t value) { (void)key, (void)value; }
    // What a stepped run shows as it goes (never during a Go): a scalar as
    // it is declared, looked up or written, a label or DATA name met, a
    // wait's "CYCLES" or "DELAY", and the end of the values of a block
    // entered.
    virtual void Variable(const std::string& name, const std::string& value) { (void)name, (void)value; }
    virtual void ClearVariables() {}
    // A stepped run's wait: its TCK count, or for a timed wait its whole
    // milliseconds (never during a Go).
    virtual void Pulses(int64_t count) { (void)count; }
    // The last bit a stepped run's compare looked at (the first mismatch,
    // or the last bit when all matched): its number from 1, the expected
    // and the captured level. Not told when errors are passed over.
    virtual void CompareBit(int64_t number, bool expected, bool actual) { (void)number, (void)expected, (void)actual; }
};

// Keeps everything, for tests and for callers that report afterwards.
class RecordingOutput : public Output {
public:
    void Message(const std::string& text) override { messages += text; }
    void Trace(const std::string& text) override { trace += text; }
    void Export(const std::string& key, int32_t value) override
    {
        exports += key + "=" + std::to_string(value) + "\n";
    }
    std::string messages;
    std::string trace;
    std::string exports; // "KEY=value\n" per EXPORT
};

} // namespace stapl
