#pragma once
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A TCP relay between a database client and the server that breaks the link at the client's
// COMMIT, as a failing network or a killed server does, for one COMMIT at a time:
//  - BeforeCommit: the COMMIT never reaches the server (which rolls the transaction back);
//  - AfterCommit: the COMMIT reaches the server and is answered (so it committed), but the
//    answer never reaches the client.
// The client then sees "Lost connection ... (2013)"; its next connection passes normally.
// MySQL packets are told apart by their length header; the link must not use TLS or compression.
class DropProxy {
public:
    enum class Drop { None, BeforeCommit, AfterCommit };

    // Listens on 127.0.0.1 on a free port and relays to host:port.
    DropProxy(const QString& host, int port);
    ~DropProxy();
    DropProxy(const DropProxy&) = delete;
    DropProxy& operator=(const DropProxy&) = delete;

    int port() const { return port_; }
    // The next COMMIT of any client breaks its link as `drop` says.
    void arm(Drop drop) { armed_ = drop; }
    // Breaks every link open now, as a server restart does to idle connections.
    void breakLinks() { ++generation_; }
    // While on, every new link is closed at once (the server cannot be reached).
    void refuseNew(bool on) { refuse_ = on; }
    // How many links were broken so far.
    int drops() const { return drops_; }

private:
    void acceptLoop();
    void relay(int client);

    QString host_;
    int upstreamPort_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<Drop> armed_{Drop::None};
    std::atomic<int> drops_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> refuse_{false};
    std::atomic<int> generation_{0};
    std::thread acceptor_;
    std::mutex m_;
    std::vector<std::thread> links_;
};
