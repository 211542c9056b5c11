// The mail sender's input from outside: a server's replies (split at the
// input's 0xFF bytes into receives) to a whole dialogue, and the first line
// as a recipient list.
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "programs/tarkon/shell/support/SmtpMailer.h"

namespace {

// Plays a mail server from a queue of prepared replies: sends succeed and are discarded, and
// receives take from the front of the queue. The entry point first checks the recipients parsed
// from the input's first line, then cuts the whole input into replies and delivers a mail with
// that input as its body.
class Replies : public SmtpTransport {
public:
    explicit Replies(std::deque<std::string> r) : m_replies(std::move(r)) {}
    bool Send(const std::string&) override { return true; }
    long Receive(char* into, std::size_t n) override
    {
        // An empty queue returns 0, and so does an empty reply, which is also removed.
        if (m_replies.empty())
            return 0;
        std::string& r = m_replies.front();
        // A reply longer than the buffer comes in parts: 10 bytes with room for 4 arrive as 4, 4
        // and 2.
        const std::size_t k = std::min(n, r.size());
        std::memcpy(into, r.data(), k);
        r.erase(0, k);
        if (r.empty())
            m_replies.pop_front();
        return static_cast<long>(k);
    }

private:
    std::deque<std::string> m_replies;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    CMimeMail mail;
    mail.ParseRecipientList(input.substr(0, input.find('\n')));
    for (int i = 0; i < mail.GetRecipientCount(); ++i) {
        std::string address, name;
        mail.GetRecipientAt(i, address, name);
        fuzz::Require(!address.empty(), "no empty recipient");
        fuzz::Require(address.find_first_of("\r\n") == std::string::npos, "no line break in an address");
    }
    // Delivery is thus tried with at least one recipient even when the first line yields none.
    if (mail.GetRecipientCount() == 0)
        mail.AppendRecipient("a@b.c", "");
    std::deque<std::string> replies;
    std::size_t start = 0;
    // With <=, a trailing 0xFF adds a last empty reply, and an empty input still gives one.
    while (start <= input.size()) {
        const std::size_t end = std::min(input.find('\xFF', start), input.size());
        replies.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    CSmtpMailer mailer("fuzz", 25);
    if (mailer.OpenConnection(std::make_unique<Replies>(std::move(replies)))) {
        mail.m_strBody = input;
        mailer.Deliver(mail);
        // The first empty line must be the header's last four characters, so an earlier one fails.
        fuzz::Require(mail.m_strHeader.find("\r\n\r\n") == mail.m_strHeader.size() - 4, "one header end");
        mailer.CloseConnection();
    }
    return 0;
}
