#include "common/ui/CzechFileDialog.h"

#include "common/CzechFormat.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

namespace {

// The file list with its "date modified" column in Czech form and a folder called a folder
// ("Folder" is missing from Qt's Czech translation).
class CzechDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        static constexpr int kTypeColumn = 2;
        static constexpr int kModifiedColumn = 3;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == kModifiedColumn)
                return CzechFormat::dateTime(files->lastModified(source));
            if (index.column() == kTypeColumn && files->isDir(source))
                return QStringLiteral("Složka");
        }
        return QIdentityProxyModel::data(index, role);
    }
};

QString chosen(QFileDialog* d) {
    const QString path = d->exec() == QDialog::Accepted ? d->selectedFiles().value(0) : QString();
    delete d;
    return path;
}

} // namespace

namespace CzechFileDialog {

QFileDialog* make(QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
    auto* d = new QFileDialog(parent, caption, start, filter);
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setProxyModel(new CzechDates(d));
    return d;
}

QString existingDirectory(QWidget* parent, const QString& caption, const QString& start) {
    QFileDialog* d = make(parent, caption, start);
    d->setFileMode(QFileDialog::Directory);
    d->setOption(QFileDialog::ShowDirsOnly);
    return chosen(d);
}

QString openFileName(QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
    QFileDialog* d = make(parent, caption, start, filter);
    d->setFileMode(QFileDialog::ExistingFile);
    return chosen(d);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
    QFileDialog* d = make(parent, caption, start, filter);
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setFileMode(QFileDialog::AnyFile);
    return chosen(d);
}

} // namespace CzechFileDialog
