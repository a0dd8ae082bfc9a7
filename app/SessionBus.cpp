#include "app/SessionBus.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstring>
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

// The socket address of the first entry of addresses; false for any other kind.
bool SocketAddressOf(const std::string& addresses, sockaddr_un& address, socklen_t& length)
{
    const std::string first = addresses.substr(0, addresses.find(';'));
    if (first.rfind("unix:", 0) != 0)
        return false;
    std::string path;
    bool abstract = false;
    size_t at = 5;
    while (at <= first.size()) {
        const size_t end = std::min(first.find(',', at), first.size());
        const std::string pair = first.substr(at, end - at);
        const size_t equals = pair.find('=');
        if (equals != std::string::npos) {
            const std::string key = pair.substr(0, equals);
            if ((key == "path" || key == "abstract") && !Unescaped(pair.substr(equals + 1), path))
                return false;
            if (key == "abstract")
                abstract = true;
            if (key == "path")
                abstract = false;
        }
        at = end + 1;
    }
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.empty() || path.size() + offset >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return true;
}

} // namespace

BusAnswer ProbeSessionBus(const std::string& addresses, std::chrono::milliseconds wait)
{
    sockaddr_un address;
    socklen_t length = 0;
    if (!SocketAddressOf(addresses, address, length))
        return BusAnswer::NotProbed;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return BusAnswer::NotProbed;
    BusAnswer answer = BusAnswer::Silent;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 && errno != EAGAIN) {
        ::close(fd);
        return BusAnswer::NotThere;
    }
    // The greeting every client opens with: a zero byte, then the first line of the
    // authentication. Any answer at all shows a bus that speaks.
    const std::string greeting = std::string(1, '\0') + "AUTH\r\n";
    const bool sent = ::send(fd, greeting.data(), greeting.size(), MSG_NOSIGNAL) == ssize_t(greeting.size());
    using Clock = std::chrono::steady_clock;
    const Clock::time_point givesUp = Clock::now() + wait;
    while (sent) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(givesUp - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd ready { fd, POLLIN, 0 };
        const int got = ::poll(&ready, 1, int(left.count()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        char reply[64];
        const ssize_t n = ::recv(fd, reply, sizeof reply, 0);
        if (n >= 0)
            answer = n > 0 ? BusAnswer::Answers : BusAnswer::NotThere; // closed at once: no wait either
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        break;
    }
    ::close(fd);
    return answer;
}
