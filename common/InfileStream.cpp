#include "common/InfileStream.h"

#include <QSqlDriver>

#include <cstring>

#include <dlfcn.h>

namespace {
// The local-file functions of the MySQL/MariaDB client library (their C declarations).
using InitFn = int (*)(void** state, const char* fileName, void* userdata);
using ReadFn = int (*)(void* state, char* buffer, unsigned int size);
using EndFn = void (*)(void* state);
using ErrorFn = int (*)(void* state, char* message, unsigned int size);
using SetHandlerFn = void (*)(void* mysql, InitFn, ReadFn, EndFn, ErrorFn, void* userdata);
using SetDefaultFn = void (*)(void* mysql);

struct ClientLibrary {
    SetHandlerFn setHandler = nullptr;
    SetDefaultFn setDefault = nullptr;
};

// The functions of the client library the SQL driver has loaded: never another copy, whose
// functions could not take that library's connection handle.
const ClientLibrary& clientLibrary() {
    static const ClientLibrary lib = [] {
        for (const char* name : {"libmariadb.so.3", "libmysqlclient.so.21"}) {
            void* handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
            if (!handle)
                continue;
            ClientLibrary l;
            l.setHandler = reinterpret_cast<SetHandlerFn>(dlsym(handle, "mysql_set_local_infile_handler"));
            l.setDefault = reinterpret_cast<SetDefaultFn>(dlsym(handle, "mysql_set_local_infile_default"));
            if (l.setHandler && l.setDefault)
                return l; // the reference taken by dlopen stays
            dlclose(handle);
        }
        return ClientLibrary{};
    }();
    return lib;
}

int streamInit(void** state, const char*, void* userdata) {
    *state = userdata;
    return 0;
}

int streamRead(void* state, char* buffer, unsigned int size) {
    return int(static_cast<InfileStream*>(state)->read(buffer, qsizetype(size)));
}

void streamEnd(void*) {}

int streamError(void*, char* message, unsigned int size) {
    // Never asked for: the stream reports no errors.
    if (size > 0)
        std::strncpy(message, "LOAD DATA LOCAL", size - 1);
    return 2000;
}

// A path that never names a file (no folder can be under /dev/null): should the library ever
// look for the file itself, it finds nothing rather than a stranger's file.
const QString kNoFile = QStringLiteral("/dev/null/dorva-load-data");
} // namespace

void InfileStream::append(QByteArray piece) {
    if (piece.isEmpty())
        return;
    {
        std::lock_guard lock(mutex_);
        pieces_.push_back(std::move(piece));
    }
    ready_.notify_one();
}

void InfileStream::finish() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    ready_.notify_one();
}

qsizetype InfileStream::read(char* out, qsizetype size) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return !pieces_.empty() || finished_; });
    qsizetype done = 0;
    while (done < size && !pieces_.empty()) {
        const QByteArray& first = pieces_.front();
        const qsizetype n = std::min(size - done, first.size() - offset_);
        std::memcpy(out + done, first.constData() + offset_, size_t(n));
        done += n;
        offset_ += n;
        if (offset_ == first.size()) {
            pieces_.pop_front();
            offset_ = 0;
        }
    }
    return done;
}

bool loadDataFromStream(Db& db, const std::function<QString(const QString&)>& statement,
                        InfileStream& stream) {
    const ClientLibrary& lib = clientLibrary();
    if (!lib.setHandler || !db.isOpen() || db.connectionLost() || !db.connection().driver())
        return false;
    const QVariant handle = db.connection().driver()->handle();
    // The driver's connection handle, MYSQL* (named by its struct, st_mysql*, in some builds).
    if (!handle.isValid() ||
        (std::strcmp(handle.typeName(), "MYSQL*") != 0 && std::strcmp(handle.typeName(), "st_mysql*") != 0))
        return false;
    void* mysql = *static_cast<void* const*>(handle.constData());
    if (!mysql)
        return false;
    lib.setHandler(mysql, streamInit, streamRead, streamEnd, streamError, &stream);
    struct Default {
        const ClientLibrary& lib;
        void* mysql;
        ~Default() { lib.setDefault(mysql); }
    } restore{lib, mysql};
    db.exec(statement(kNoFile));
    return true;
}
