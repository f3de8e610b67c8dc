#include "core/SchemaUpgrade.h"

#include "common/Db.h"
#include "common/Refusal.h"

#include <QRegularExpression>

#include <algorithm>

QStringList splitSqlStatements(const QString& text) {
    QStringList statements;
    QString delimiter = QStringLiteral(";");
    QString current;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.endsWith(u'\r') ? raw.chopped(1) : raw;
        const QString trimmed = line.trimmed();
        if (current.isEmpty() && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--"))))
            continue;
        // Inside a statement a comment line keeps only its indent, as the client sends it: the
        // routines are then stored the same whether loaded here or by the client.
        if (trimmed.startsWith(QLatin1String("--"))) {
            current += line.left(line.indexOf(QLatin1String("--"))) + u'\n';
            continue;
        }
        if (current.isEmpty() && trimmed.startsWith(QLatin1String("DELIMITER "), Qt::CaseInsensitive)) {
            delimiter = trimmed.mid(10).trimmed();
            continue;
        }
        if (trimmed.endsWith(delimiter)) {
            current += line.left(line.lastIndexOf(delimiter));
            if (!current.trimmed().isEmpty())
                statements.append(current.trimmed());
            current.clear();
        } else {
            current += line + u'\n';
        }
    }
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

SchemaUpgrade::SchemaUpgrade(Db& db, QList<SchemaStep> steps, QString routines)
    : db_(db), steps_(std::move(steps)), routines_(std::move(routines)) {
    std::sort(steps_.begin(), steps_.end(),
              [](const SchemaStep& a, const SchemaStep& b) { return a.version < b.version; });
}

int SchemaUpgrade::programVersion() const {
    return steps_.isEmpty() ? 0 : steps_.last().version;
}

int SchemaUpgrade::databaseVersion() {
    const auto hasTable = [&](const QString& table) {
        return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES "
                                         "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
                          {table})
                   .toInt() > 0;
    };
    if (hasTable(QStringLiteral("schema_verze")))
        return db_.scalar(QStringLiteral("SELECT COALESCE(MAX(verze), 0) FROM schema_verze")).toInt();
    return hasTable(QStringLiteral("obj")) ? 0 : -1;
}

int SchemaUpgrade::otherConnections() {
    // Without the PROCESS privilege the list holds the connections of the same login, which is
    // the one every workstation of a firm uses.
    return db_
        .scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                               "WHERE DB = DATABASE() AND ID <> CONNECTION_ID()"))
        .toInt();
}

void SchemaUpgrade::run(const std::function<void(const SchemaStep& step)>& starting) {
    const int from = databaseVersion();
    if (from < 0)
        throw Refusal(QStringLiteral("Databáze neobsahuje tabulky programu; převést ji nelze."));
    db_.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS schema_verze (verze INT(11) NOT NULL, krok VARCHAR(100) NOT NULL "
        "DEFAULT '', provedeno DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP, PRIMARY KEY (verze)) "
        "ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs"));
    for (const SchemaStep& step : steps_) {
        if (step.version <= from)
            continue;
        if (starting)
            starting(step);
        try {
            for (const QString& statement : splitSqlStatements(step.sql))
                db_.exec(statement);
            db_.exec(QStringLiteral("INSERT INTO schema_verze (verze, krok) VALUES (?, ?)"),
                     {step.version, step.name});
        } catch (const DbError& e) {
            throw Refusal(
                QStringLiteral("Převod databáze se zastavil v kroku ") + step.name + QStringLiteral(":\r") +
                e.serverText() + QStringLiteral("\rDatabáze zůstává ve verzi ") +
                QString::number(std::max(from, step.version - 1)) +
                QStringLiteral("; po odstranění příčiny spusťte program znovu, krok se provede celý."));
        }
    }
    try {
        for (const QString& statement : splitSqlStatements(routines_))
            db_.exec(statement);
    } catch (const DbError& e) {
        throw Refusal(QStringLiteral("Převod databáze se zastavil při načítání uložených procedur:\r") +
                      e.serverText() + QStringLiteral("\rSpusťte program znovu, procedury se načtou znovu."));
    }
}

QString SchemaUpgrade::questionText(int from, int to) {
    return QStringLiteral("Databáze bude převedena na novou verzi ") + QString::number(to) +
           QStringLiteral(" (nyní má verzi ") + QString::number(from) +
           QStringLiteral(").\rPřed převodem je vhodné databázi zálohovat.");
}

QString SchemaUpgrade::newerDatabaseText(int database, int program) {
    return QStringLiteral("Databáze má novější verzi (") + QString::number(database) +
           QStringLiteral(") než tento program (") + QString::number(program) +
           QStringLiteral(").\rNainstalujte novou verzi programu. Program bude ukončen.");
}

QString SchemaUpgrade::othersConnectedText(int others) {
    return QStringLiteral(
               "Databázi nelze převést na novou verzi, dokud jsou připojena jiná pracoviště (spojení: ") +
           QString::number(others) +
           QStringLiteral(
               ").\rUkončete program na ostatních pracovištích a spusťte jej znovu. Program bude ukončen.");
}

QString SchemaUpgrade::doneText(int to) {
    return QStringLiteral("Databáze byla převedena na verzi ") + QString::number(to) + u'.';
}
