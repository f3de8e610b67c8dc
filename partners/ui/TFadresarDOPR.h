#pragma once
#include "partners/CarrierBook.h"
#include "partners/ui/AddressBookWindow.h"

class QLineEdit;

// "Číselník dopravců": the carriers' list and edit panel over CarrierBook, with the title-click
// search through the pick-list in its carrier-column mode.
class TFadresarDOPR : public AddressBookWindow {
    Q_OBJECT
public:
    TFadresarDOPR(Session& session, Picker& picker, QWidget* parent = nullptr);

    void FormShow();
    void DBGrid1TitleClick(int column) override;

    const CarrierBook& book() const { return carriers_; }

    QLineEdit* RAAL = nullptr;
    QLineEdit* DBEdit1 = nullptr; // the row's id, read-only

protected:
    void showEvent(QShowEvent* e) override;
    // An EU carrier's DIČ checked with VIES: its name and address offered beside the typed ones.
    void afterSave(int id) override;

private:
    CarrierBook carriers_;
    bool shown_ = false;
};
