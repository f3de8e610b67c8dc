#pragma once

class Db;
class Dialogs;

// The keep-alive of the program's one connection: a cheap statement now and then, so that an
// idle workstation keeps its session. A failure is told once, in the standard error box. While
// the connection is down the keep-alive leaves it alone: the next action that needs the database
// opens it again (and says so itself if it cannot), after which the keep-alive goes on. Where
// the settings name several hosts, the keep-alive's own statement opens it on the next one.
class KeepAlive {
public:
    KeepAlive(Db& db, Dialogs& dialogs) : db_(db), dialogs_(dialogs) {}
    void tick();

private:
    Db& db_;
    Dialogs& dialogs_;
    bool failed_ = false; // the last tick failed and said so
};
