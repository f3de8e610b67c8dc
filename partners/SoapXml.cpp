#include "partners/SoapXml.h"

Result<void> readSoap(const QByteArray& xml, const QString& service, bool feminine,
                      const std::function<Result<void>(QXmlStreamReader&)>& element) {
    const QString a = feminine ? QStringLiteral("a") : QString();
    const QString malformed = QStringLiteral("%1 poslal%2 odpověď, které program nerozumí.").arg(service, a);
    const QString entities =
        QStringLiteral("%1 poslal%2 odpověď s definicí entit; program ji odmítl.").arg(service, a);
    QXmlStreamReader r(xml);
    r.setNamespaceProcessing(true);
    bool sawEnvelope = false;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference)
            return Result<void>::fail(entities);
        if (t != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = r.name();
        if (name == QLatin1String("Envelope"))
            sawEnvelope = true;
        if (name == QLatin1String("Fault")) {
            QString text;
            while (!r.atEnd()) {
                if (r.readNext() == QXmlStreamReader::StartElement &&
                    r.name() == QLatin1String("faultstring")) {
                    text = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                    break;
                }
            }
            if (text.isEmpty())
                text = QStringLiteral("bez popisu");
            return Result<void>::fail(
                QStringLiteral("%1 odpověděl%2 chybou: %3").arg(service, a, text.left(200)),
                Failure::Refused);
        }
        if (const Result<void> done = element(r); !done)
            return done;
    }
    if (r.hasError() || !sawEnvelope) {
        if (r.error() == QXmlStreamReader::CustomError)
            return Result<void>::fail(entities);
        return Result<void>::fail(malformed);
    }
    return Result<void>::ok();
}
