#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class Dialogs;
class QLineEdit;
class QPushButton;

// "  vyber e-mail ": the payer's four addresses one under the other, "<- " beside each takes its
// text (also an empty one), "zpět" takes nothing. Created once with the order editor and reused.
class TFnabmail : public QDialog {
    Q_OBJECT
public:
    explicit TFnabmail(Dialogs& dialogs, QWidget* parent = nullptr);

    // Fills the four fields (before showing).
    void setAddresses(const QStringList& addresses);
    // Modal; the chosen field's text, or nothing after "zpět" or the close box.
    std::optional<QString> choose(const QStringList& addresses);

    // Esc or the close box: with an address typed over, only after "Zahodit rozepsané změny?" is
    // answered Yes. "zpět" closes at once.
    void reject() override;

    // The answer of the last showing.
    std::optional<QString> chosen;

    std::array<QLineEdit*, 4> edits{};
    std::array<QPushButton*, 4> takes{};
    QPushButton* Button5 = nullptr; // "zpět"

private:
    Dialogs& dialogs_;
    QStringList given_; // what setAddresses() filled in
};
