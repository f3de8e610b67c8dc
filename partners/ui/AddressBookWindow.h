#pragma once
#include "partners/AddressBook.h"

#include <QDialog>
#include <QMap>

class FormStorage;
class Picker;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QWidget;

// The shape both address books share: the list grid, the edit panel on the right (zero width
// while browsing, 520 pixels while a row is edited) and the bottom bar "Opravit", "Přidat",
// "Zpět". Every event goes to the book's logic inside guarded().
class AddressBookWindow : public QDialog {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        int width;
        bool centred = false;
    };

    static constexpr int kPanelWidth = 520;

    void Button1Click(); // "Opravit"
    void Button2Click(); // "Přidat"
    void Button4Click(); // "Zapsat"
    void Button5Click(); // "Zpět" in the panel
    void Button6Click(); // ">"
    virtual void DBGrid1TitleClick(int column) = 0;
    // Esc: with a half-typed edit only after "Zahodit rozepsané změny?" is answered Yes.
    void reject() override;
    // Closing keeps the window's size and place for the next opening.
    void done(int r) override;

    // The editor of a column in the panel (nullptr when it has none).
    QWidget* editor(const QString& field) const { return editors_.value(field); }
    QLineEdit* lineEdit(const QString& field) const;
    // The list row of the grid's current row, -1 when none.
    int currentRow() const;
    // Moves the grid to the row of the id; false when it is not in the list.
    bool moveToId(int id);
    // What the panel's editors hold, by column.
    AddressRow panelValues() const;
    void setPanelValues(const AddressRow& row);

    QTableView* DBGrid1 = nullptr;
    QWidget* Panel2 = nullptr; // the edit panel
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr; // "Zpět" in the bottom bar: closes the window
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;

protected:
    AddressBookWindow(Session& session, Picker& picker, AddressBook& book, const QString& caption,
                      const QString& objectName, QList<Column> columns, QWidget* parent);

    // Building the panel: a labelled line edit, optionally with a widget beside it.
    QLineEdit* addField(const QString& field, const QString& label, QWidget* beside = nullptr);
    void addEditor(const QString& field, const QString& label, QWidget* editor, QWidget* beside = nullptr);
    void addPanelRow(QWidget* widget);
    // An editor laid out by the caller (beside another field).
    void registerEditor(const QString& field, QWidget* editor) { editors_.insert(field, editor); }
    QPushButton* addButton(const QString& name, const QString& text, void (AddressBookWindow::*handler)());
    template <typename W>
    QPushButton* addButton(const QString& name, const QString& text, void (W::*handler)()) {
        return addButtonFn(name, text, [this, handler] { (static_cast<W*>(this)->*handler)(); });
    }
    QPushButton* addButtonFn(const QString& name, const QString& text, std::function<void()> handler);
    // Ends the panel with "Zapsat" and "Zpět".
    void finishPanel();

    // Shows the list, the current row at `row` (or the first).
    void showRows(int row);
    // Opens the panel on the book's edited row and focuses the first field; closes it.
    void openPanel();
    void closePanel();
    // After a successful "Zapsat"; the row is shown as current.
    virtual void afterSave(int id);
    const QList<Column>& columns() const { return columns_; }

    Session& session_;
    Picker& picker_;
    AddressBook& book_;

private:
    QList<Column> columns_;
    QStandardItemModel* model_ = nullptr;
    QFormLayout* form_ = nullptr;
    QWidget* firstField_ = nullptr;
    QMap<QString, QWidget*> editors_;
    FormStorage* storage_ = nullptr;
    bool fitted_ = false;
};
