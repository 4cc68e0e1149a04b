/*
 * Wraps one blocking IPv4 TCP descriptor. Connect returns either a connected socket or an invalid
 * one on any failure. SendAll and ReadExact loop over partial transfers and retry on EINTR, and
 * ReadExact uses Readable to hold an overall deadline. Shutdown, Abort and Close end a connection
 * with different force, but only Close and Abort give up the descriptor, setting it to -1 so that
 * later calls and the destructor do nothing.
 */
#include "Socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace devsim {

Socket &Socket::operator=(Socket &&other) noexcept
{
    // The self-check stops a self-move from closing the descriptor it is about to keep.
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

Socket Socket::Connect(const std::string &host, uint16_t port, const std::string &localAddress)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1)
        return Socket();
    // On a failed bind or connect, s goes out of scope and its destructor closes the descriptor,
    // so returning a fresh Socket() leaks nothing.
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.Valid())
        return s;
    // Binding before connect fixes the source address; sin_port stays 0 from the
    // zero-initialisation, so the system picks the local port.
    if (!localAddress.empty()) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        if (inet_pton(AF_INET, localAddress.c_str(), &from.sin_addr) != 1 ||
            ::bind(s.m_fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0)
            return Socket();
    }
    if (::connect(s.m_fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0)
        return Socket();
    // TCP_NODELAY sends small writes at once instead of holding them back to coalesce; its result
    // is ignored.
    const int one = 1;
    ::setsockopt(s.m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return s;
}

bool Socket::SendAll(const uint8_t *data, size_t size) const
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE.
        const ssize_t n = ::send(m_fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool Socket::Readable(int timeoutMs) const
{
    pollfd p{m_fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

bool Socket::ReadExact(uint8_t *data, size_t size, int timeoutMs) const
{
    // One deadline covers the whole read, and each wait gets only what is left: with timeoutMs 500
    // and 300 ms spent on earlier pieces, the next poll waits at most 200 ms. A negative timeoutMs
    // skips polling, so recv blocks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (size > 0) {
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0 || !Readable(static_cast<int>(left)))
                return false;
        }
        const ssize_t n = ::recv(m_fd, data, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // n == 0 means the peer closed before size bytes arrived; bytes already read stay in data.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void Socket::Shutdown() const
{
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void Socket::Abort()
{
    if (m_fd >= 0) {
        // A linger time of zero makes close discard unsent data and reset the connection.
        linger l{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    Close();
}

void Socket::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace devsim
