// A one-connection-at-a-time HTTPS server on 127.0.0.1 for the coordinate
// service's tests: a self-signed certificate for 127.0.0.1 made on the spot
// (written as PEM for the client to trust), a fixed answer to every request,
// and the request lines it saw. In `silent` mode it accepts and never
// answers. Stops and joins its thread when destroyed.
#pragma once

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Runs from construction to destruction. The constructor makes the certificate and TLS context,
// binds the listening socket and only then starts the serving thread. The destructor stops and
// joins that thread before closing the socket and freeing the context, so the thread never
// outlives what it uses.
class TlsStub {
public:
    // pemPath is overwritten with the fresh certificate before the socket exists, so a client
    // created after the constructor returns can load it. answer is sent byte for byte, so it must
    // already be a whole HTTP response, such as one from HttpAnswer.
    TlsStub(const std::string &pemPath, std::string answer, bool silent = false)
        : m_answer(std::move(answer)), m_silent(silent)
    {
        MakeCertificate(pemPath);
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The zeroed port lets the kernel pick a free port. getsockname below reads it back, which
        // is why Port and Endpoint are only known once the constructor has run.
        bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        listen(m_listen, 4);
        socklen_t len = sizeof addr;
        getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // Started last, after m_ctx, m_listen and m_port are set, because Serve reads them on the
        // new thread.
        m_thread = std::thread([this] { Serve(); });
    }
    ~TlsStub()
    {
        // Serve's Readable loops check this flag after each poll of at most 50 ms. join then waits
        // until Serve has returned.
        m_stop = true;
        m_thread.join();
        close(m_listen);
        SSL_CTX_free(m_ctx);
    }
    int Port() const { return m_port; }
    std::string Endpoint() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    // Returns a copy taken under the lock, since the serving thread may append at the same time.
    // Each entry is only the first line of one request.
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_requests;
    }

private:
    void MakeCertificate(const std::string &pemPath)
    {
        // The key is 2048-bit RSA and the serial is 1. Validity runs from an hour before now to an
        // hour after, so small clock differences between stub and client don't matter.
        EVP_PKEY *key = EVP_RSA_gen(2048);
        X509 *cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME *name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        // cert is passed as both issuer and subject, which makes the extensions below describe a
        // self-signed certificate.
        X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
        // The IP subjectAltName is what a client matches against 127.0.0.1. CA:TRUE lets this same
        // certificate act as the trust anchor loaded from the PEM file. Each text is split at its
        // first '=' into the extension name and its value.
        for (const char *ext : {"subjectAltName=IP:127.0.0.1", "basicConstraints=critical,CA:TRUE"}) {
            const std::string text(ext);
            const size_t eq = text.find('=');
            X509_EXTENSION *e =
                X509V3_EXT_conf(nullptr, &v3, text.substr(0, eq).c_str(), text.substr(eq + 1).c_str());
            X509_add_ext(cert, e, -1);
            X509_EXTENSION_free(e);
        }
        X509_sign(cert, key, EVP_sha256());
        // If the file cannot be opened, nothing is written and the client has no certificate to
        // trust.
        if (FILE *f = std::fopen(pemPath.c_str(), "w")) {
            PEM_write_X509(f, cert);
            std::fclose(f);
        }
        // The context takes its own references to the certificate and the key, so the local ones
        // are freed below while m_ctx keeps using them.
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_ctx, cert);
        SSL_CTX_use_PrivateKey(m_ctx, key);
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    // Polls so the stop flag is seen within 50 ms.
    bool Readable(int fd)
    {
        while (!m_stop) {
            pollfd p{fd, POLLIN, 0};
            // A poll that times out (0) or fails (negative) goes back to check the flag. false
            // comes only from the stop flag.
            if (poll(&p, 1, 50) > 0) return true;
        }
        return false;
    }

    // Handles one connection at a time. It either drains the connection silently, or does one TLS
    // handshake, reads one request head, records its first line, sends the fixed answer and
    // closes.
    void Serve()
    {
        while (Readable(m_listen)) {
            const int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0) continue;
            if (m_silent) {
                // Reads and throws away whatever arrives, the TLS ClientHello included, until the
                // peer closes or the stub stops. The client's handshake therefore never completes,
                // and only the client's own timeout ends the wait.
                while (Readable(fd) && recv(fd, m_scratch, sizeof m_scratch, 0) > 0) {
                }
                close(fd);
                continue;
            }
            SSL *ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, fd);
            // A failed handshake, for example from a client that refuses the certificate, records
            // no request. The SSL object and the socket are still freed below.
            if (SSL_accept(ssl) == 1) {
                std::string request;
                char buffer[1024];
                // Stops at the blank line that ends the headers, at a failed or closed read, or
                // once 16384 bytes have arrived. A body after the headers is not waited for.
                while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
                    const int n = SSL_read(ssl, buffer, sizeof buffer);
                    if (n <= 0) break;
                    request.append(buffer, static_cast<size_t>(n));
                }
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    // Keeps only the request line, for example the "GET … HTTP/1.1" line. If the
                    // text has no CRLF, find returns npos and the whole text is kept.
                    m_requests.push_back(request.substr(0, request.find("\r\n")));
                }
                SSL_write(ssl, m_answer.data(), static_cast<int>(m_answer.size()));
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            close(fd);
        }
    }

    std::string m_answer;
    bool m_silent;
    SSL_CTX *m_ctx = nullptr;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<std::string> m_requests; // guarded by m_lock
    char m_scratch[4096];
};

// An HTTP answer with a body.
inline std::string HttpAnswer(int status, const std::string &body)
{
    // Any status other than 200 gets the reason "Error". Content-Length counts the body bytes, and
    // Connection: close matches the stub closing after one answer. For example, HttpAnswer(500,
    // "{}") starts with "HTTP/1.1 500 Error" and carries Content-Length: 2.
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
           "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}
