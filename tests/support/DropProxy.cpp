#include "DropProxy.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

int connectTo(const QString& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &res) != 0)
        return -1;
    const int fd = socket(res->ai_family, res->ai_socktype, res->ai_protocol);
    if (fd >= 0 && ::connect(fd, res->ai_addr, res->ai_addrlen) != 0) {
        ::close(fd);
        freeaddrinfo(res);
        return -1;
    }
    freeaddrinfo(res);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool sendAll(int fd, const char* data, qsizetype n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, data, size_t(n), MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data += w;
        n -= w;
    }
    return true;
}

void breakLink(int a, int b) {
    for (int fd : {a, b}) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

// A COM_QUERY packet (command byte 3) whose text is COMMIT.
bool isCommit(const QByteArray& payload) {
    return payload.size() >= 7 && payload[0] == '\x03' &&
           payload.mid(1).trimmed().toUpper() == QByteArrayLiteral("COMMIT");
}

} // namespace

DropProxy::DropProxy(const QString& host, int port) : host_(host), upstreamPort_(port) {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_, 16) != 0 || getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("the relay cannot listen");
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

DropProxy::~DropProxy() {
    stop_ = true;
    acceptor_.join();
    ::close(listen_);
    std::lock_guard<std::mutex> g(m_);
    for (std::thread& t : links_)
        t.join();
}

void DropProxy::acceptLoop() {
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int client = accept(listen_, nullptr, nullptr);
        if (client < 0)
            continue;
        if (refuse_) {
            ::close(client);
            continue;
        }
        std::lock_guard<std::mutex> g(m_);
        links_.emplace_back([this, client] { relay(client); });
    }
}

void DropProxy::relay(int client) {
    const int server = connectTo(host_, upstreamPort_);
    if (server < 0) {
        ::close(client);
        return;
    }
    const int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    QByteArray fromClient; // bytes of a packet not yet whole
    bool swallowAnswer = false;
    char buf[65536];
    const int generation = generation_;
    while (!stop_ && generation == generation_) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (poll(p, 2, 50) <= 0)
            continue;
        if (p[1].revents) {
            const ssize_t n = ::recv(server, buf, sizeof buf, 0);
            if (n <= 0 || swallowAnswer) {
                if (swallowAnswer)
                    ++drops_;
                breakLink(client, server);
                return;
            }
            if (!sendAll(client, buf, n))
                break;
        }
        if (p[0].revents) {
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            fromClient.append(buf, n);
            // Whole packets only: 3 bytes of length, a sequence number, the payload.
            while (fromClient.size() >= 4) {
                const qsizetype len = qsizetype(uchar(fromClient[0])) | qsizetype(uchar(fromClient[1])) << 8 |
                                      qsizetype(uchar(fromClient[2])) << 16;
                if (fromClient.size() < 4 + len)
                    break;
                const QByteArray packet = fromClient.left(4 + len);
                fromClient.remove(0, 4 + len);
                Drop drop = Drop::None;
                if (isCommit(packet.mid(4)))
                    drop = armed_.exchange(Drop::None);
                if (drop == Drop::BeforeCommit) {
                    ++drops_;
                    breakLink(client, server);
                    return;
                }
                if (!sendAll(server, packet.constData(), packet.size())) {
                    breakLink(client, server);
                    return;
                }
                if (drop == Drop::AfterCommit)
                    swallowAnswer = true;
            }
        }
    }
    breakLink(client, server);
}
