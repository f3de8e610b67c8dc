#pragma once
#include <QString>

#include <stdexcept>

// A rule or a file refuses what the user asked for; the text says why, in Czech, as the user is
// shown it (in an error box with the caption). Database failures are DbError, never this.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(QString text, QString caption = QStringLiteral("Chyba"))
        : std::runtime_error(text.toStdString()), text_(std::move(text)), caption_(std::move(caption)) {}
    const QString& text() const { return text_; }
    const QString& caption() const { return caption_; }

private:
    QString text_;
    QString caption_;
};
