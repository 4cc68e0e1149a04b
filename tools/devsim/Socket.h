// Blocking TCP sockets for the simulated recorder: the connections a device
// opens to the PC.
#ifndef ORX_DEVSIM_SOCKET_H
#define ORX_DEVSIM_SOCKET_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() { Close(); }
    Socket(Socket &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Socket &operator=(Socket &&other) noexcept;
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    // Connects to host:port, from localAddress when given (e.g. "127.0.0.2").
    static Socket Connect(const std::string &host, uint16_t port, const std::string &localAddress = {});

    bool Valid() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    // Sends everything; false when the peer is gone.
    bool SendAll(const uint8_t *data, size_t size) const;
    bool SendAll(const std::vector<uint8_t> &bytes) const { return SendAll(bytes.data(), bytes.size()); }
    // Reads exactly size bytes; false on close, error or when timeoutMs passes first (-1: no limit).
    bool ReadExact(uint8_t *data, size_t size, int timeoutMs = -1) const;
    // Waits up to timeoutMs for bytes to read; true when some can be read (or the peer closed).
    bool Readable(int timeoutMs) const;
    // Ends both directions at once, so a blocked reader on another thread returns.
    void Shutdown() const;
    // A reset instead of an orderly close.
    void Abort();
    void Close();

private:
    int m_fd = -1;
};

} // namespace devsim

#endif
