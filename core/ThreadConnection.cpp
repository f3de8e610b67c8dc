#include "core/ThreadConnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

ThreadConnection::ThreadConnection(Db& source)
    : name_(QStringLiteral("thread-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    QSqlDatabase copy = QSqlDatabase::cloneDatabase(source.connection().connectionName(), name_);
    if (!copy.open()) {
        const QSqlError error = copy.lastError();
        copy = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throw DbError::fromSqlError(error, true);
    }
    db_ = std::make_unique<Db>(copy);
}

ThreadConnection::~ThreadConnection() {
    db_.reset();
    QSqlDatabase::removeDatabase(name_);
}
