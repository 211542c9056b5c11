#pragma once

#include <memory>
#include <string>

namespace ateout {

class AteWriter;

// How one tester dialect renders the lines of a program.
class Dialect {
public:
    virtual ~Dialect() = default;
    virtual const char* Extension() const = 0;
    // The opening of a file; the caller's header only where asked.
    virtual void Opening(AteWriter& w, bool userHeader);
    // What the dialect writes once per run after the first opening.
    virtual int OncePerRun(AteWriter&) { return 0; }
    // The end of a file, at a split or at the end of a chain.
    virtual void EndLines(AteWriter&, bool /*endOfChain*/) {}
    // Extra lines after a chain's last vector line.
    virtual void ChainEnd(AteWriter&) {}
    // What a second chain appended to the file opens with.
    virtual void SecondChain(AteWriter&) {}
    virtual void Vector(AteWriter& w, const std::string& line) = 0;
    virtual void Wait(AteWriter& w, const std::string& line) = 0;
    virtual void Message(AteWriter& w, const std::string& line) = 0;
    virtual void Note(AteWriter& w, const std::string& line) = 0;
};

// Null for a name that is not one of the six dialects (compared as written,
// in lower case).
std::unique_ptr<Dialect> MakeDialect(const std::string& lowerCaseName);

} // namespace ateout
