#pragma once
#include <QString>
#include <QStringList>

class IniFile;

// The database connection and workstation code of section LogON of dorva.ini.
struct ConnectionSettings {
    QString host; // one host, or the nodes of a cluster "a,b,c" tried in turn (each may be "host:port")
    QString user;
    QString password;
    QString port; // as written in the ini file
    QString database;
    QString cisloPC; // workstation code

    // Port for the driver: the number, or 3306 when the text is not one.
    int portNumber() const;
    // The hosts of `host` in their order (blanks around the commas dropped; "localhost" when none).
    QStringList hosts() const;

    // Reads LogON. Host and password fall back to the deployment's DORVA_DB_HOST and
    // DORVA_DB_PASSWORD, then to "localhost" and an empty password.
    static ConnectionSettings fromIni(const IniFile& ini, const QString& defaultCisloPC);
};

// A workstation code goes verbatim into table names: 1 to 8 ASCII letters or digits.
bool isValidWorkstationCode(const QString& code);

// The message shown when the configured code cannot be used.
QString invalidWorkstationCodeMessage(const QString& code);
