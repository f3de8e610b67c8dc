/*
 * Runs poppler's command line tools on a PDF and parses what they print. Each call starts a
 * process and blocks until it ends or its time is up. A tool that cannot be started gives empty
 * output, so the caller sees an empty text, no words or 0 pages instead of an error.
 */
#pragma once
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

// Text and document information of a PDF through poppler's pdftotext and pdfinfo.
inline QString pdfText(const QString& path, bool layout = false) {
    QProcess p;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    // A dash as the output name sends the text to standard output.
    args << path << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString pdfInfo(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One word of a PDF as poppler's pdftotext -bbox places it, in points from the page's top left.
struct PdfWord {
    int pageNo = 0; // from 1
    QSizeF page;
    QRectF box;
    QString text;
};

inline QList<PdfWord> pdfWords(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    p.waitForFinished(300000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // One pattern for both tags, so that matches come in document order: groups 1 and 2 are filled
    // for a page, 3 to 7 for a word.
    static const QRegularExpression tagRe(QStringLiteral(
        "<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" "
        "xMax=\"([\\d.-]+)\" yMax=\"([\\d.-]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    int pageNo = 0;
    QSizeF page;
    for (auto it = tagRe.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A page tag precedes its words, so number and size are remembered here and copied into
        // each word that follows.
        if (!m.captured(1).isEmpty()) {
            ++pageNo;
            page = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            continue;
        }
        const QPointF topLeft(m.captured(3).toDouble(), m.captured(4).toDouble());
        const QPointF bottomRight(m.captured(5).toDouble(), m.captured(6).toDouble());
        words << PdfWord{pageNo, page, QRectF(topLeft, bottomRight), m.captured(7)};
    }
    return words;
}

// The number of pages of a PDF.
inline int pdfPageCount(const QString& path) {
    static const QRegularExpression pagesRe(QStringLiteral("Pages:\\s+(\\d+)"));
    return pagesRe.match(pdfInfo(path)).captured(1).toInt();
}
