#include "lookup/AresAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>

#include <cmath>

namespace {

const QString kActive = QStringLiteral("AKTIVNI");

QString numberText(double d) {
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e18)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 17);
}

QJsonValue valueAt(const QJsonObject& root, const QString& path) {
    QJsonValue current(root);
    for (const QString& part : path.split(u'.')) {
        // A part is a key, optionally followed by indexes: "zaznamy[0]".
        const qsizetype bracket = part.indexOf(u'[');
        const QString key = bracket < 0 ? part : part.left(bracket);
        if (!current.isObject())
            return QJsonValue(QJsonValue::Undefined);
        current = current.toObject().value(key);
        qsizetype pos = bracket;
        while (pos >= 0) {
            const qsizetype close = part.indexOf(u']', pos);
            if (close < 0 || !current.isArray())
                return QJsonValue(QJsonValue::Undefined);
            bool ok = false;
            const int index = part.mid(pos + 1, close - pos - 1).toInt(&ok);
            const QJsonArray array = current.toArray();
            if (!ok || index < 0 || index >= array.size())
                return QJsonValue(QJsonValue::Undefined);
            current = array.at(index);
            pos = part.indexOf(u'[', close);
        }
    }
    return current;
}

QString missing(const QString& path) {
    return QStringLiteral("V odpovědi ARES chybí povinná hodnota %1.").arg(path);
}

// Reads the answer as one JSON object; error set when it is not one.
QJsonObject readObject(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("Odpověď ARES není platný objekt JSON.");
        return {};
    }
    return doc.object();
}

// Reads required values one by one, remembering the first that is missing.
struct Reader {
    const QJsonObject& root;
    QString error;

    QString required(const QString& path) {
        bool present = false;
        const QString text = jsonText(root, path, &present);
        if (!present && error.isEmpty())
            error = missing(path);
        return text;
    }
    QString optional(const QString& path) const { return jsonText(root, path); }
};

} // namespace

QString jsonText(const QJsonObject& root, const QString& path, bool* present) {
    const QJsonValue v = valueAt(root, path);
    bool found = true;
    QString text;
    switch (v.type()) {
    case QJsonValue::String:
        text = v.toString();
        break;
    case QJsonValue::Double:
        text = numberText(v.toDouble());
        break;
    case QJsonValue::Bool:
        text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    default:
        found = false;
        break;
    }
    if (present)
        *present = found;
    return text;
}

QString legalFormText(int code) {
    switch (code) {
    case 100:
        return QStringLiteral("fyzická osoba tuzemská");
    case 101:
        return QStringLiteral(
            "Fyzická osoba podnikající dle živnostenského zákona nezapsaná v obchodním rejstř");
    case 105:
        return QStringLiteral(
            "Fyzická osoba podnikající dle jiných zákonů než živnostenského a zákona o zemědě");
    case 107:
        return QStringLiteral("Zemědělský podnikatel - fyzická osoba nezapsaná v obchodním rejstříku");
    case 111:
        return QStringLiteral("Veřejná obchodní společnost");
    case 112:
        return QStringLiteral("Společnost s ručením omezeným");
    case 121:
        return QStringLiteral("Akciová společnost");
    case 141:
        return QStringLiteral("Obecně prospěšná společnost");
    case 145:
        return QStringLiteral("Národní podnik");
    case 301:
        return QStringLiteral("Státní podnik");
    case 302:
        return QStringLiteral("Národní podnik");
    case 331:
        return QStringLiteral("příspěvková organizace");
    case 332:
        return QStringLiteral("Státní příspěvková organizace");
    default:
        return {};
    }
}

QString postTown(const QString& address) {
    const QString part = address.section(u',', -1).trimmed();
    const QString postcode = part.section(u' ', 0, 0);
    if (postcode.isEmpty())
        return part;
    QString town = part;
    town.remove(postcode);
    return town.trimmed();
}

QString czechDate(const QString& isoDate) {
    const QStringList parts = isoDate.split(u'-');
    const auto at = [&](int i) { return i < parts.size() ? parts.at(i) : QString(); };
    return at(2) + u'.' + at(1) + u'.' + at(0);
}

Result<CompanyData> parseCompanyAnswer(const QByteArray& json) {
    QString error;
    const QJsonObject root = readObject(json, &error);
    if (!error.isEmpty())
        return Result<CompanyData>::fail(error);

    CompanyData d;
    if (root.contains(QStringLiteral("kod")) && !root.value(QStringLiteral("kod")).isNull()) {
        d.hasErrorCode = true;
        d.errorCode = jsonText(root, QStringLiteral("kod"));
        return Result<CompanyData>::ok(d);
    }

    Reader r{root, {}};
    const QString vr = r.required(QStringLiteral("seznamRegistraci.stavZdrojeVr"));
    const QString res = r.required(QStringLiteral("seznamRegistraci.stavZdrojeRes"));
    const QString rzp = r.required(QStringLiteral("seznamRegistraci.stavZdrojeRzp"));
    d.active = vr == kActive || res == kActive || rzp == kActive;
    d.name = r.required(QStringLiteral("obchodniJmeno"));
    const QString form = r.required(QStringLiteral("pravniForma"));
    d.address = r.required(QStringLiteral("sidlo.textovaAdresa"));
    d.vatActive = r.required(QStringLiteral("seznamRegistraci.stavZdrojeDph")) == kActive;
    if (d.vatActive)
        d.vatNumber = r.required(QStringLiteral("dic"));
    if (!r.error.isEmpty())
        return Result<CompanyData>::fail(r.error);

    d.street = r.optional(QStringLiteral("sidlo.nazevUlice"));
    d.houseNumber = r.optional(QStringLiteral("sidlo.cisloDomovni"));
    d.orientationNumber = r.optional(QStringLiteral("sidlo.cisloOrientacni")) +
                          r.optional(QStringLiteral("sidlo.cisloOrientacniPismeno"));
    d.postcode = r.optional(QStringLiteral("sidlo.psc"));
    d.postTown = postTown(d.address);

    bool ok = false;
    const int code = form.trimmed().toInt(&ok);
    if (!ok)
        return Result<CompanyData>::fail(
            QStringLiteral("Neplatný kód právní formy v odpovědi ARES: %1").arg(form));
    d.legalForm = legalFormText(code);
    return Result<CompanyData>::ok(d);
}

Result<RegisterData> parseRegisterAnswer(const QByteArray& json) {
    QString error;
    const QJsonObject root = readObject(json, &error);
    if (!error.isEmpty())
        return Result<RegisterData>::fail(error);
    RegisterData d;
    if (root.contains(QStringLiteral("kod")) && !root.value(QStringLiteral("kod")).isNull())
        return Result<RegisterData>::ok(d);

    Reader r{root, {}};
    const QString prefix = QStringLiteral("zaznamy[0].spisovaZnacka[0].");
    d.court = r.required(prefix + QStringLiteral("soud"));
    d.section = r.required(prefix + QStringLiteral("oddil"));
    d.insert = r.required(prefix + QStringLiteral("vlozka"));
    d.registered = r.required(prefix + QStringLiteral("datumZapisu"));
    if (!r.error.isEmpty())
        return Result<RegisterData>::fail(r.error);
    return Result<RegisterData>::ok(d);
}
