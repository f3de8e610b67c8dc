#pragma once
#include <QDialog>

class FormStorage;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
struct Session;

// "Zpracování výpisu z banky": the statement files (*.GPC) of the chosen folder, and the import
// of the selected one (review in the print program, the question, booking, archive "GPC_ZAL").
class TFzbanky : public QDialog {
    Q_OBJECT
public:
    explicit TFzbanky(Session& session, QWidget* parent = nullptr);

    void Button1Click(); // "Načíst"
    void Button2Click(); // "Zpracovat"

    QLineEdit* DirectoryEdit1 = nullptr;
    QToolButton* DirectoryButton = nullptr;
    QPushButton* Button1 = nullptr;
    QListWidget* FileListBox1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    QString archiveFolder() const;

    Session& session_;
    FormStorage* storage_ = nullptr;
};
