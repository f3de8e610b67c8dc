#pragma once
#include "core/ProgramSettings.h"

#include <QDialog>
#include <array>
#include <functional>

class Dialogs;
class ProcessRunner;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

// "Nastavení programu": the four document folders, the firm's details (tab "Firma") and the two
// e-mail configuration files. Created once at start and shown modally; "OK" checks the firm's
// IČO and DIČ and stores everything, any other close stores nothing, and every close makes the
// program folder the current folder again.
class TFmozno : public QDialog {
    Q_OBJECT
public:
    // Asks for a folder, starting at the given one; empty when the user cancels.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;

    TFmozno(Dialogs& dialogs, ProcessRunner& processes, const QString& programFolder,
            QWidget* parent = nullptr);

    // Tests replace the system's folder dialog.
    void setFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }

    void FormShow();
    void BitBtn1Click(); // "OK"
    void Button1Click(); // "nastavení e-mailu"
    void Button2Click(); // "text e-mailu"
    void chooseFolder(int index);

    void done(int result) override;
    // Esc or the close box: with a folder or detail changed and not stored, only after "Zahodit
    // rozepsané změny?" is answered Yes.
    void reject() override;

    // Controls with their designer names.
    std::array<QLabel*, 4> labels{};
    QLineEdit* DirectoryEdit1 = nullptr;
    QLineEdit* DirectoryEdit2 = nullptr;
    QLineEdit* DirectoryEdit3 = nullptr;
    QLineEdit* DirectoryEdit4 = nullptr;
    std::array<QToolButton*, 4> choosers{};
    QTabWidget* PageControl1 = nullptr; // "Složky", "Firma"
    // Tab "Firma": the keys of section Firma.
    QLineEdit* FirmaNazev = nullptr;
    QLineEdit* FirmaUlice = nullptr;
    QLineEdit* FirmaMesto = nullptr;
    QLineEdit* FirmaICO = nullptr;
    QLineEdit* FirmaDIC = nullptr;
    QLineEdit* FirmaRejstrik = nullptr;
    QLineEdit* FirmaTelefon = nullptr;
    QLineEdit* FirmaEmail = nullptr;
    QLineEdit* FirmaOsvobozeni = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::array<QLineEdit*, 4> edits() const {
        return {DirectoryEdit1, DirectoryEdit2, DirectoryEdit3, DirectoryEdit4};
    }
    void edit(const QString& file);
    QWidget* buildFirmTab();
    DorvaIni::FirmDetails firmFromFields() const;
    ProgramSettings::Folders foldersFromFields() const;

    Dialogs& dialogs_;
    ProcessRunner& processes_;
    ProgramSettings settings_;
    FolderChooser chooser_;
};
