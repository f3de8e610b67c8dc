// The minimal Qt program of the start-up benchmark: one QMYSQL connection, one table view over
// one statement, ended at its first paint with rows.
//
//   bench_startup_minimal <host> <port> <user> <database> <sql> <bound value>...  (MYSQL_PWD)
#include "painted.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 6)
        return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"));
    db.setHostName(QString::fromLocal8Bit(argv[1]));
    db.setPort(QString::fromLocal8Bit(argv[2]).toInt());
    db.setUserName(QString::fromLocal8Bit(argv[3]));
    db.setDatabaseName(QString::fromLocal8Bit(argv[4]));
    db.setPassword(qEnvironmentVariable("MYSQL_PWD"));
    if (!db.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    QSqlQuery q(db);
    q.prepare(QString::fromUtf8(argv[5]));
    for (int i = 6; i < argc; ++i)
        q.addBindValue(QString::fromUtf8(argv[i]));
    if (!q.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return 1;
    }
    QSqlQueryModel model;
    model.setQuery(std::move(q));
    QTableView view;
    view.setModel(&model);
    new QuitWhenPainted(view);
    view.showMaximized();
    return app.exec();
}
