#pragma once
#include "core/VersionCheck.h"

#include <QElapsedTimer>

#include <memory>

class QProgressDialog;
class QWidget;

// The installer's download shown in a modal progress window with "Přerušit"; while it runs, the
// program's windows keep being drawn and the user can stop it.
class UpdateProgress : public DownloadProgress {
public:
    explicit UpdateProgress(QWidget* parent);
    ~UpdateProgress() override;

    void started(qint64 total) override;
    bool advanced(qint64 received, qint64 total) override;
    void finished() override;

    // The window while the download runs; nullptr before and after.
    QProgressDialog* dialog() const { return dialog_.get(); }

private:
    QWidget* parent_;
    std::unique_ptr<QProgressDialog> dialog_;
    QElapsedTimer sinceEvents_;
};
