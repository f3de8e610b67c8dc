#include "lookup/CompanyLookup.h"

#include "common/HttpFetch.h"
#include "lookup/AresAnswer.h"
#include "lookup/InsolvencyCount.h"
#include "lookup/KaresorWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace {

const QString kInsolvency = QStringLiteral("odpoved_insol.txt");
const QString kCompany = QStringLiteral("odpoved_firma.txt");
const QString kRegister = QStringLiteral("odpoved_rejstrik.txt");
const QString kAnswer = QStringLiteral("karesor.txt");

// Answers larger than this are not read into memory; real ones are a few kB.
constexpr qint64 kMaxAnswerBytes = 16 * 1024 * 1024;

// Reads a working file; false when it is missing, unreadable or too large.
bool readAnswer(const QString& path, QByteArray* data) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxAnswerBytes)
        return false;
    *data = f.readAll();
    return f.error() == QFileDevice::NoError;
}

Result<void> unreadable(const QString& name) {
    return Result<void>::fail(QStringLiteral("Odpověď ARES (%1) nelze načíst.").arg(name));
}

} // namespace

CompanyLookup::CompanyLookup(QString folder, LookupConfig config)
    : folder_(std::move(folder)), config_(std::move(config)) {
    const HttpFetchOptions options{QStringLiteral("kalvet"), config_.caFile};
    fetch_ = [options](const QString& url, const QString& path) {
        return httpFetchToFile(url, path, options);
    };
}

const QStringList& CompanyLookup::fileNames() {
    static const QStringList names{kInsolvency, kCompany, kRegister, kAnswer};
    return names;
}

QString CompanyLookup::path(const QString& name) const {
    return QDir(folder_).filePath(name);
}

void CompanyLookup::removeFiles(bool withAnswer) const {
    for (const QString& name : fileNames())
        if (withAnswer || name != kAnswer)
            QFile::remove(path(name));
}

Result<void> CompanyLookup::run(const QStringList& arguments) {
    removeFiles(true);
    if (arguments.size() != 1)
        return Result<void>::ok();
    const Result<void> done = lookup(arguments.first());
    removeFiles(false);
    return done;
}

Result<void> CompanyLookup::lookup(const QString& ico) {
    // Nothing is asked of a register over plain HTTP.
    if (const Result<void> secure = config_.checkAddresses(); !secure)
        return secure;
    QElapsedTimer clock;
    clock.start();
    KaresorContent content;

    if (fetch_(isirSearchUrl(config_.isirBase, ico), path(kInsolvency))) {
        QByteArray page;
        content.insolvencies = readAnswer(path(kInsolvency), &page) ? insolvencyCount(QString::fromUtf8(page))
                                                                    : QStringLiteral("ERROR");
    }

    bool failed = false;
    if (fetch_(aresCompanyUrl(config_.aresBase, ico), path(kCompany))) {
        if (!QFile::exists(path(kCompany))) {
            failed = true;
        } else {
            if (!readAnswer(path(kCompany), &content.companyJson))
                return unreadable(kCompany);
            const Result<CompanyData> company = parseCompanyAnswer(content.companyJson);
            if (!company)
                return Result<void>::fail(company.error());
            content.company = company.value();
        }
    }

    if (!failed && content.company.vatActive &&
        fetch_(aresRegisterUrl(config_.aresBase, ico), path(kRegister)) && QFile::exists(path(kRegister))) {
        if (!readAnswer(path(kRegister), &content.registerJson))
            return unreadable(kRegister);
        const Result<RegisterData> record = parseRegisterAnswer(content.registerJson);
        if (!record)
            return Result<void>::fail(record.error());
        content.record = record.value();
    }

    content.durationMs = clock.elapsed();
    const QStringList lines =
        failed ? KaresorWriter::failureLines(content.durationMs) : KaresorWriter::fullLines(content);
    if (!KaresorWriter::write(path(kAnswer), lines))
        return Result<void>::fail(QStringLiteral("Soubor %1 nelze zapsat.").arg(path(kAnswer)));
    return Result<void>::ok();
}
