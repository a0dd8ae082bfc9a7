#include "app/SessionBus.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A value of a D-Bus address: "%" and two hexadecimal digits stand for a byte.
bool Unescaped(const std::string& value, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        if (i + 2 >= value.size())
            return false;
        const std::string hex = value.substr(i + 1, 2);
        if (!std::isxdigit(static_cast<unsigned char>(hex[0]))
            || !std::isxdigit(static_cast<unsigned char>(hex[1])))
            return false;
        out += static_cast<char>(std::stoi(hex, nullptr, 16));
        i += 2;
    }
    return true;
}

// The keys and values of the first entry of addresses, and its kind ("unix", "tcp").
bool EntryOf(const std::string& addresses, std::string& kind, std::map<std::string, std::string>& values)
{
    const std::string first = addresses.substr(0, addresses.find(';'));
    const size_t colon = first.find(':');
    if (colon == std::string::npos)
        return false;
    kind = first.substr(0, colon);
    for (size_t at = colon + 1; at < first.size();) {
        const size_t end = std::min(first.find(',', at), first.size());
        const std::string pair = first.substr(at, end - at);
        const size_t equals = pair.find('=');
        std::string value;
        if (equals == std::string::npos || !Unescaped(pair.substr(equals + 1), value))
            return false;
        values[pair.substr(0, equals)] = value;
        at = end + 1;
    }
    return true;
}

// The socket address of the first entry of addresses: a local socket by path or abstract name,
// or a TCP port of a numeric host or "localhost" (a name would wait for its lookup); false for
// any other kind.
bool SocketAddressOf(const std::string& addresses, sockaddr_storage& address, socklen_t& length)
{
    std::string kind;
    std::map<std::string, std::string> values;
    if (!EntryOf(addresses, kind, values))
        return false;
    std::memset(&address, 0, sizeof address);
    if (kind == "unix") {
        auto& local = reinterpret_cast<sockaddr_un&>(address);
        local.sun_family = AF_UNIX;
        const bool abstract = values.count("abstract") != 0;
        const std::string path = abstract ? values["abstract"] : values["path"];
        const size_t offset = abstract ? 1 : 0;
        if (path.empty() || path.size() + offset >= sizeof local.sun_path)
            return false;
        std::memcpy(local.sun_path + offset, path.data(), path.size());
        length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
        return true;
    }
    if (kind != "tcp")
        return false;
    std::string host = values.count("host") ? values["host"] : "localhost";
    if (host == "localhost")
        host = "127.0.0.1";
    char* end = nullptr;
    const long port = std::strtol(values["port"].c_str(), &end, 10);
    if (values["port"].empty() || *end != '\0' || port <= 0 || port > 65535)
        return false;
    auto& v4 = reinterpret_cast<sockaddr_in&>(address);
    auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
    if (::inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(uint16_t(port));
        length = sizeof v4;
        return true;
    }
    if (::inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(uint16_t(port));
        length = sizeof v6;
        return true;
    }
    return false;
}

// The bytes of text in hexadecimal, as the authentication spells the user.
std::string hexOf(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// The first call of every client of a bus: Hello of the bus itself, as a message in the bus's
// wire form, little-endian, without a body.
std::string helloCall()
{
    std::string message;
    const auto pad = [&](size_t to) { message.resize((message.size() + to - 1) / to * to, '\0'); };
    const auto uint32 = [&](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            message += char((value >> shift) & 0xff);
    };
    // Kind (a method call), flags, version, body length, serial.
    message += "l\x01";
    message += '\0';
    message += '\x01';
    uint32(0);
    uint32(1);
    const size_t fieldsLength = message.size();
    uint32(0); // the length of the header fields, set below
    const size_t fieldsStart = message.size();
    const struct
    {
        char code;
        char type;
        const char* value;
    } fields[] = {
        { 1, 'o', "/org/freedesktop/DBus" }, // path
        { 6, 's', "org.freedesktop.DBus" }, // destination
        { 2, 's', "org.freedesktop.DBus" }, // interface
        { 3, 's', "Hello" }, // member
    };
    for (const auto& field : fields) {
        pad(8);
        message += field.code;
        message += '\x01'; // the signature of the value: one type
        message += field.type;
        message += '\0';
        uint32(uint32_t(std::strlen(field.value)));
        message += field.value;
        message += '\0';
    }
    const uint32_t length = uint32_t(message.size() - fieldsStart);
    for (int i = 0; i < 4; ++i)
        message[fieldsLength + size_t(i)] = char((length >> (8 * i)) & 0xff);
    pad(8); // the header ends on a multiple of eight
    return message;
}

} // namespace

BusAnswer ProbeSessionBus(const std::string& addresses, std::chrono::milliseconds wait)
{
    sockaddr_storage address;
    socklen_t length = 0;
    if (!SocketAddressOf(addresses, address, length))
        return BusAnswer::NotProbed;
    const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return BusAnswer::NotProbed;
    using Clock = std::chrono::steady_clock;
    Clock::time_point givesUp = Clock::now() + wait;
    // Waits for fd to become ready for events within what is left of the wait.
    const auto ready = [&](short events) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(givesUp - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd asked { fd, events, 0 };
            const int got = ::poll(&asked, 1, int(left.count()));
            if (got < 0 && errno == EINTR)
                continue;
            return got > 0;
        }
    };
    BusAnswer answer = BusAnswer::Silent;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        // A local listener with a full queue lets the connection wait: a bus that takes none.
        if (errno == EAGAIN) {
            ::close(fd);
            return BusAnswer::Silent;
        }
        int error = errno;
        socklen_t size = sizeof error;
        if (error == EINPROGRESS && ready(POLLOUT))
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error == EINPROGRESS) {
            ::close(fd);
            return BusAnswer::Silent;
        }
        if (error != 0) {
            ::close(fd);
            return BusAnswer::NotThere;
        }
    }
    // The greeting every client opens with: a zero byte, then the first line of the
    // authentication, as the process's user. Any answer at all shows a bus that speaks.
    const std::string greeting = std::string(1, '\0') + "AUTH EXTERNAL " + hexOf(std::to_string(::getuid())) + "\r\n";
    std::string reply;
    const auto answered = [&](const std::string& words) {
        const bool sent = ::send(fd, words.data(), words.size(), MSG_NOSIGNAL) == ssize_t(words.size());
        while (sent && ready(POLLIN)) {
            char chunk[256];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n > 0)
                reply.assign(chunk, size_t(n));
            // A bus that closes at once, or fails, costs no wait either.
            return n > 0 ? BusAnswer::Answers : BusAnswer::NotThere;
        }
        return BusAnswer::Silent;
    };
    answer = answered(greeting);
    // A bus that let the client in gets its first call, which the bus library waits for as long
    // as for the greeting; any other answer leaves the library to talk on with the bus.
    if (answer == BusAnswer::Answers && reply.starts_with("OK ")) {
        givesUp = Clock::now() + wait;
        if (answered("BEGIN\r\n" + helloCall()) == BusAnswer::Silent)
            answer = BusAnswer::HelloUnanswered;
    }
    ::close(fd);
    return answer;
}
