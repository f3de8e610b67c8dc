#pragma once
#include "payments/ui/SaldoWindow.h"

class SaldoQueryModel;

// "vydané faktury": the balance of issued invoices with the payments and the lines of the
// current invoice, both print forms and the payment entry for the current invoice. With a preset
// it opens on the preset's invoices only (the overview's bars).
class TFsaldo : public SaldoWindow {
    Q_OBJECT
public:
    explicit TFsaldo(Session& session, Picker& picker, std::optional<BalancePreset> preset = {},
                     QWidget* parent = nullptr);

    QTableView* DBGrid2 = nullptr;  // úhrady
    QTableView* DBGrid3 = nullptr;  // řádky faktury
    QPushButton* Button4 = nullptr; // "zápis úhrady"
    SaldoQueryModel* payments() const { return payments_; }
    SaldoQueryModel* lines() const { return lines_; }

protected:
    void loadDetails(const QString& cfakt) override;
    void clearDetails() override;

private:
    SaldoQueryModel* payments_ = nullptr;
    SaldoQueryModel* lines_ = nullptr;
    bool paymentsFitted_ = false;
    bool linesFitted_ = false;
};

// "přijaté faktury": the balance of received invoices with the issued-invoice lines of the same
// order and one print button.
class TFsaldoP : public SaldoWindow {
    Q_OBJECT
public:
    explicit TFsaldoP(Session& session, Picker& picker, std::optional<BalancePreset> preset = {},
                      QWidget* parent = nullptr);

    QTableView* DBGrid3 = nullptr; // řádky faktury
    SaldoQueryModel* lines() const { return lines_; }

protected:
    void loadDetails(const QString& cisloc) override;
    void clearDetails() override;

private:
    SaldoQueryModel* lines_ = nullptr;
    bool linesFitted_ = false;
};
